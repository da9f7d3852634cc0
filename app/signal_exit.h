// Ends the program on SIGTERM or SIGINT (on Windows, the console's Ctrl+C, Ctrl+Break or closing)
// the way the Exit button does. The handler only asks a running rename to stop (its running
// statement is cancelled, even one waiting for a lock, and it rolls back) and wakes the event loop
// (through a self-pipe, where a signal handler may do nothing else); there every open dialog is
// closed, then the main window, and the program returns 0.
#pragma once

#include "rename/stop/stop_request.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace vondal::app {

class SignalExit : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers for SIGTERM and SIGINT; one per process.
    explicit SignalExit(QWidget &mainWindow);
    ~SignalExit() override;
    SignalExit(const SignalExit &) = delete;
    SignalExit &operator=(const SignalExit &) = delete;

  private:
    // Invoked through the event loop, from the platform's handler.
    Q_INVOKABLE void endProgram();

    QWidget &mainWindow_;
    QSocketNotifier *notifier_;
    rename::StopRelay relay_;
};

} // namespace vondal::app
