/*
 * Handles SIGINT and SIGTERM while a StopOnSignals lives, then restores their default action; the
 * number noted outlasts the object.
 */
#include "stop_on_signals.h"

#include "db/driver_loader.h"

#include <csignal>

namespace vondal::cli {
namespace {

volatile std::sig_atomic_t stoppedBy = 0;

void onSignal(int number)
{
    // Noted before the stop is requested, so whoever acts on the stop finds the signal's number.
    stoppedBy = number;
    rename::requestStop();
}

} // namespace

StopOnSignals::StopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    db::leaveSignalsToProgram();
}

StopOnSignals::~StopOnSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

int stoppingSignal()
{
    return stoppedBy;
}

} // namespace vondal::cli
