/*
 * Queues endProgram on this object's own thread, so the bridge's thread touches no window itself.
 */
#include "signal_exit.h"

namespace vondal::app {

struct SignalExit::Wake {};

std::function<void()> SignalExit::afterStop()
{
    return [this] { QMetaObject::invokeMethod(this, "endProgram", Qt::QueuedConnection); };
}

SignalExit::SignalExit(QWidget &mainWindow) : mainWindow_(mainWindow) {}

SignalExit::~SignalExit() = default;

} // namespace vondal::app
