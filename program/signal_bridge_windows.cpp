#include "signal_bridge.h"

#include "db/driver_loader.h"
#include "rename/stop/stop_request.h"

#include <windows.h>

#include <csignal>

namespace vondal::program {
namespace {

// Set once the program is done with its run: a console closing waits for it.
HANDLE runDone = nullptr;

// Called on a thread of the console's own. Windows ends the process as soon as the handler of a
// closing, a logoff or a shutdown returns, so it waits for the rollback, within the five seconds
// Windows gives.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    const bool ending = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!ending && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    rename::requestStop(ending ? SIGTERM : SIGINT);
    if (ending && runDone)
        WaitForSingleObject(runDone, 4500);
    return TRUE;
}

} // namespace

SignalBridge::SignalBridge(std::function<void()> afterStop) : relay_(std::move(afterStop))
{
    runDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    db::leaveSignalsToProgram();
}

SignalBridge::~SignalBridge()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (runDone)
        SetEvent(runDone);
}

} // namespace vondal::program
