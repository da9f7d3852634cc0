// The real program EmpCode, started as a terminal starts it: no display, the operator's language
// chosen, the tested client library; acted on while it runs when a test must (a signal once it
// waits, an answer on its input), and run to its end within a deadline: its exit code and what
// it said. The one way tests start the program.
#pragma once

#include "fixture/client_library.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

namespace vondal::testing {

enum class Language { Chinese, English };

struct ProgramRun {
    int exitCode = -1; // -1: it did not end by itself in time, or crashed
    QString out;       // its standard output
    QString err;       // its standard error
    QString output;    // both, standard output first
};

struct ProgramOptions {
    Language language = Language::Chinese;
    int deadlineMs = 60000;
    // Called once the program has started, before it is waited for.
    std::function<void(QProcess &)> during = {};
};

// A terminal's environment without a display, speaking the language.
inline QProcessEnvironment commandLineEnvironment(Language language)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"),
                       language == Language::English ? QStringLiteral("en_US.UTF-8") : QStringLiteral("C.UTF-8"));
    return environment;
}

// Starts the program; the caller waits for it (endOf).
inline void startEmpCode(QProcess &process, const QStringList &arguments, Language language = Language::Chinese)
{
    process.setProcessEnvironment(commandLineEnvironment(language));
    const fixture::Launch launch =
        fixture::withTestedClient(QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"), arguments);
    process.start(launch.program, launch.arguments);
}

// Waits for the program to end, killing it past the deadline: a run that hangs fails its case
// instead of the whole suite.
inline ProgramRun endOf(QProcess &process, int deadlineMs = 60000)
{
    const bool ended = process.waitForFinished(deadlineMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    ProgramRun run;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.output = run.out + run.err;
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

inline ProgramRun runEmpCode(const QStringList &arguments, const ProgramOptions &options = {})
{
    QProcess process;
    startEmpCode(process, arguments, options.language);
    if (options.during)
        options.during(process);
    return endOf(process, options.deadlineMs);
}

} // namespace vondal::testing
