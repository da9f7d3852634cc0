#include "signal_exit.h"

#include "db/driver_loader.h"
#include "rename/stop/stop_request.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

namespace vondal::app {
namespace {

int selfPipe[2] = {-1, -1};

void onSignal(int number)
{
    const int savedErrno = errno;
    rename::requestStop();
    const char byte = static_cast<char>(number);
    (void)!write(selfPipe[1], &byte, 1);
    errno = savedErrno;
}

void install(int number)
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

SignalExit::SignalExit(QWidget &mainWindow) : mainWindow_(mainWindow)
{
    if (selfPipe[0] >= 0 || pipe2(selfPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot set up the signal pipe");
    notifier_ = new QSocketNotifier(selfPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[64];
        while (read(selfPipe[0], drained, sizeof drained) > 0) {
        }
        endProgram();
    });
    install(SIGTERM);
    install(SIGINT);
    // The database client's engine would otherwise shut itself down on these signals and leave
    // the program running without it.
    db::leaveSignalsToProgram();
}

SignalExit::~SignalExit()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    for (int &end : selfPipe)
        close(std::exchange(end, -1));
}

} // namespace vondal::app
