// Ends the program on SIGTERM or SIGINT the way the Exit button does. The handler only asks a
// running rename to stop (it rolls back at its next statement) and wakes the event loop through a
// self-pipe; there every open dialog is closed, then the main window, and the program returns 0.
#pragma once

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
    void endProgram();

    QWidget &mainWindow_;
    QSocketNotifier *notifier_;
};

} // namespace vondal::app
