// The program: one window, run until it is closed or the program is told to end by a signal.
#include "form_main.h"
#include "signal_exit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    vondal::app::TFormMain formMain;
    const vondal::app::SignalExit signalExit(formMain);
    formMain.show();
    formMain.activateWindow();
    return application.exec();
}
