#include "stop_on_signals.h"

#include "db/driver_loader.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace vondal::cli {
namespace {

std::atomic<int> stoppedBy{0};
// Set once the program is done with its run: a console closing waits for it.
HANDLE runDone = nullptr;

// Called on a thread of the console's own. Ctrl+C and Ctrl+Break stop the run as SIGINT does; the
// console closing, the user logging off and the machine shutting down as SIGTERM does. Windows
// ends the process as soon as the handler of those returns, so it waits for the rollback, within
// the five seconds Windows gives.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    const bool ending = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!ending && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    stoppedBy = ending ? SIGTERM : SIGINT;
    rename::requestStop();
    if (ending && runDone)
        WaitForSingleObject(runDone, 4500);
    return TRUE;
}

} // namespace

StopOnSignals::StopOnSignals()
{
    runDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    db::leaveSignalsToProgram();
}

StopOnSignals::~StopOnSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (runDone)
        SetEvent(runDone);
}

int stoppingSignal()
{
    return stoppedBy;
}

} // namespace vondal::cli
