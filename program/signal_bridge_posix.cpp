/*
 * Turns SIGINT and SIGTERM into a stop request for as long as a SignalBridge exists, and gives
 * both their default action back when it is destroyed.
 */
#include "signal_bridge.h"

#include "db/driver_loader.h"
#include "rename/stop/stop_request.h"

#include <cerrno>
#include <csignal>

namespace vondal::program {
namespace {

void onSignal(int number)
{
    // The code it interrupted may be about to read errno.
    const int savedErrno = errno;
    rename::requestStop(number);
    errno = savedErrno;
}

} // namespace

SignalBridge::SignalBridge(std::function<void()> afterStop) : relay_(std::move(afterStop))
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that support restarting resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    db::leaveSignalsToProgram();
}

SignalBridge::~SignalBridge()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace vondal::program
