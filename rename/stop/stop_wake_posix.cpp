/*
 * Sends each wake as one byte through a pipe, its value telling a stop from a quit.
 */
#include "stop_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vondal::rename {
namespace {

constexpr char kStop = 's';
constexpr char kQuit = 'q';

} // namespace

StopWake::StopWake()
{
    if (pipe2(ends_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up the stop relay");
}

StopWake::~StopWake()
{
    close(ends_[0]);
    close(ends_[1]);
}

void StopWake::wake(bool quit) noexcept
{
    // A handler's write() may change errno under the code it interrupted.
    const int savedErrno = errno;
    const char byte = quit ? kQuit : kStop;
    (void)!write(ends_[1], &byte, 1);
    errno = savedErrno;
}

bool StopWake::waitForStop()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = read(ends_[0], &byte, 1);
        // A signal handled on this thread can interrupt the read without a wake.
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 && byte == kStop;
    }
}

} // namespace vondal::rename
