// Ends the program on SIGTERM or SIGINT (on Windows, the console's Ctrl+C, Ctrl+Break or closing)
// the way the Exit button does. The program's signal bridge stops a running rename (its running
// statement is cancelled, even one waiting for a lock, and it rolls back) and then calls
// afterStop(), which wakes the event loop the platform's way; there every open dialog is closed,
// then the main window, and the program returns 0.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace vondal::app {

class SignalExit : public QObject {
    Q_OBJECT
  public:
    // One per process.
    explicit SignalExit(QWidget &mainWindow);
    // What the bridge calls on its thread once the runs are stopped; it must not outlive this.
    std::function<void()> afterStop();
    ~SignalExit() override;
    SignalExit(const SignalExit &) = delete;
    SignalExit &operator=(const SignalExit &) = delete;

  private:
    // Invoked through the event loop, once the bridge has stopped the runs.
    Q_INVOKABLE void endProgram();
    struct Wake; // the platform's
    QWidget &mainWindow_;
    std::unique_ptr<Wake> wake_;
};

} // namespace vondal::app
