// The program: with arguments, the rename from a terminal; without, one window, run until it is
// closed or the program is told to end by a signal.
#include "cli/command_line.h"
#include "db/driver_loader.h"
#include "form_main.h"
#include "signal_exit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (vondal::cli::wantsCommandLine(argc, argv))
        return vondal::cli::runCommandLine(argc, argv);
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        vondal::app::TFormMain formMain;
        const vondal::app::SignalExit signalExit(formMain);
        formMain.show();
        formMain.activateWindow();
        exitCode = application.exec();
    }
    // The window has closed its connection; the database client's engine stops its threads
    // before the process ends.
    vondal::db::shutDownDrivers();
    return exitCode;
}
