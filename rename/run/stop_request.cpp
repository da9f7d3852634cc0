#include "stop_request.h"

#include "db/connection_opening.h"
#include "run_stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vondal::rename {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
// The relay's pipe: a signal handler writes one byte, the relay thread reads it.
std::atomic<int> relayWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free value");

std::mutex followedMutex;
// Every run going at once: a run may start another inside it (the checks of a dry run), and a
// request stops them all.
std::vector<RunStop *> followed;

constexpr char kStop = 's';
constexpr char kQuit = 'q';

void stopFollowed()
{
    // A connection still opening is given up on too: its server may never answer.
    db::abandonOpenings();
    const std::lock_guard lock(followedMutex);
    for (RunStop *run : followed)
        run->stop(RunStop::Reason::Requested);
}

int relayReadEnd = -1;
std::thread relayThread;

} // namespace

void requestStop() noexcept
{
    const int savedErrno = errno;
    requested.store(true);
    const int fd = relayWriteEnd.load();
    if (fd >= 0)
        (void)!write(fd, &kStop, 1);
    errno = savedErrno;
}

bool stopRequested() noexcept
{
    return requested.load();
}

void followRequests(RunStop *run)
{
    const std::lock_guard lock(followedMutex);
    followed.push_back(run);
    // A request that came before the run began following stops it all the same.
    if (requested.load())
        run->stop(RunStop::Reason::Requested);
}

void stopFollowing(RunStop *run)
{
    const std::lock_guard lock(followedMutex);
    std::erase(followed, run);
}

StopRelay::StopRelay()
{
    int ends[2];
    if (relayWriteEnd.load() >= 0 || pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot set up the stop relay");
    relayReadEnd = ends[0];
    relayThread = std::thread([] {
        char byte = 0;
        for (;;) {
            const ssize_t got = read(relayReadEnd, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte == kQuit)
                return;
            stopFollowed();
        }
    });
    relayWriteEnd.store(ends[1]);
}

StopRelay::~StopRelay()
{
    const int fd = relayWriteEnd.exchange(-1);
    (void)!write(fd, &kQuit, 1);
    relayThread.join();
    close(fd);
    close(relayReadEnd);
    relayReadEnd = -1;
}

} // namespace vondal::rename
