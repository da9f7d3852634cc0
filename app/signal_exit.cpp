#include "signal_exit.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace vondal::app {

// The same on every platform, once the event loop is woken.
void SignalExit::endProgram()
{
    // A dialog's own event loop must end before the window can.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->reject();
    mainWindow_.close();
    QCoreApplication::exit(0);
}

} // namespace vondal::app
