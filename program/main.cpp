// The program: with arguments, the rename from a terminal; without, one window, run until it is
// closed or the program is told to end by a signal.
#include "app/error_box.h"
#include "app/form_main.h"
#include "app/signal_exit.h"
#include "app/window_arguments.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/operator_language.h"
#include "cli/usage.h"
#include "command_line_program.h"
#include "db/driver_loader.h"
#include "desktop_session.h"
#include "signal_bridge.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

// A usage problem with the hint to --help; a connections file's, as it is.
void tellOnStandardError(const vondal::app::WindowRefusal &refusal)
{
    if (refusal.exitCode == vondal::cli::kUsage)
        vondal::cli::printUsage(refusal.text);
    else
        std::fputs(qPrintable(QStringLiteral("EmpCode: %1\n").arg(refusal.text)), stderr);
}

// Without a display, on standard error: what is wrong with the arguments, else that a display is
// needed. Decided before Qt's platform plugin would abort.
int refuseWithoutDisplay(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    vondal::cli::useOperatorLanguage();
    if (const std::optional<vondal::app::WindowRefusal> refusal =
            vondal::app::whyTheWindowCannotStart(application.arguments())) {
        tellOnStandardError(*refusal);
        return refusal->exitCode;
    }
    std::fputs(qPrintable(QCoreApplication::translate(
                   "cli", "EmpCode：視窗需要顯示器（找不到 DISPLAY 或 WAYLAND_DISPLAY）..!\n"
                          "沒有顯示器時請使用命令列，例如 EmpCode --old A002 --new A009；"
                          "說明請見 EmpCode --help..!\n")),
               stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (vondal::cli::wantsCommandLine(argc, argv)) {
        vondal::program::reachStartingConsole();
        return vondal::program::runCommandLine(argc, argv);
    }
    if (!vondal::program::displayAvailable(argc, argv))
        return refuseWithoutDisplay(argc, argv);
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        vondal::cli::useOperatorLanguage();
        // Started from a desktop, nobody reads standard error: the box says it too.
        if (const std::optional<vondal::app::WindowRefusal> refusal =
                vondal::app::whyTheWindowCannotStart(application.arguments())) {
            tellOnStandardError(*refusal);
            vondal::app::showStartupError(refusal->text);
            return refusal->exitCode;
        }
        vondal::app::TFormMain formMain(
            vondal::app::windowConnection(application.arguments()).value_or(QStringLiteral("Vondal")));
        vondal::app::SignalExit signalExit(formMain);
        // Last: its thread ends before the wake it calls.
        const vondal::program::SignalBridge bridge(signalExit.afterStop());
        formMain.show();
        formMain.activateWindow();
        exitCode = application.exec();
    }
    // The window has closed its connection; the database client's engine stops its threads
    // before the process ends.
    return vondal::db::endDrivers(exitCode);
}
