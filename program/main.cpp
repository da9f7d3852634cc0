// The program: with arguments, the rename from a terminal; without, one window, run until it is
// closed or the program is told to end by a signal.
#include "app/form_main.h"
#include "app/signal_exit.h"
#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/operator_language.h"
#include "cli/usage.h"
#include "db/driver_loader.h"
#include "db/section_problem.h"
#include "window_arguments.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Qt's platform plugin aborts the process when it finds no display; the operator over SSH is
// told instead how to rename without one.
bool displayAvailable(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

// Why the window cannot start, in the operator's language; empty when it can. A section asked
// for by name must exist: without --connection the window starts on [Vondal] whatever the file
// holds, and says what is wrong at its first use.
QString whyNoWindow(int argc, char **argv)
{
    if (const std::optional<QString> section = vondal::program::windowConnection(argc, argv))
        if (const std::optional<QString> problem = vondal::db::sectionProblem(*section))
            return QStringLiteral("EmpCode: ") + *problem + u'\n';
    if (!displayAvailable(argc, argv))
        return QCoreApplication::translate("cli", "EmpCode：視窗需要顯示器（找不到 DISPLAY 或 WAYLAND_DISPLAY）..!\n"
                                                  "沒有顯示器時請使用命令列，例如 EmpCode --old A002 --new A009；"
                                                  "說明請見 EmpCode --help..!\n");
    return QString();
}

// Decided before Qt's platform plugin would abort for want of a display.
std::optional<int> refuseWindow(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    vondal::cli::useOperatorLanguage();
    if (const std::optional<QString> problem = vondal::program::windowConnectionProblem(argc, argv)) {
        vondal::cli::printUsage(*problem);
        return vondal::cli::kUsage;
    }
    const QString why = whyNoWindow(argc, argv);
    if (why.isEmpty())
        return std::nullopt;
    std::fputs(why.toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (vondal::cli::wantsCommandLine(argc, argv))
        return vondal::cli::runCommandLine(argc, argv);
    if (const std::optional<int> refused = refuseWindow(argc, argv))
        return *refused;
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        vondal::app::TFormMain formMain(
            vondal::program::windowConnection(argc, argv).value_or(QStringLiteral("Vondal")));
        const vondal::app::SignalExit signalExit(formMain);
        formMain.show();
        formMain.activateWindow();
        exitCode = application.exec();
    }
    // The window has closed its connection; the database client's engine stops its threads
    // before the process ends.
    return vondal::db::endDrivers(exitCode);
}
