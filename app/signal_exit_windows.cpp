#include "signal_exit.h"

#include "db/driver_loader.h"

#include <QPointer>

#include <windows.h>

namespace vondal::app {
namespace {

QPointer<SignalExit> installed;

// Called on a thread of the console's own, when the window was started from one: asks the run to
// stop and has the event loop end the program, as the Exit button does.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    rename::requestStop();
    if (SignalExit *exit = installed.data())
        QMetaObject::invokeMethod(exit, "endProgram", Qt::QueuedConnection);
    return TRUE;
}

} // namespace

SignalExit::SignalExit(QWidget &mainWindow) : mainWindow_(mainWindow), notifier_(nullptr)
{
    installed = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    db::leaveSignalsToProgram();
}

SignalExit::~SignalExit()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    installed = nullptr;
}

} // namespace vondal::app
