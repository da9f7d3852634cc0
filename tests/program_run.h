// The real command-line program, run to its end within a deadline, with the tested client library:
// its exit code and what it said.
#pragma once

#include "fixture/client_library.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace vondal::testing {

struct ProgramRun {
    int exitCode = -1; // -1: it did not end by itself in time, or crashed
    QString output;    // its standard output and error, interleaved
};

inline ProgramRun runEmpCode(const QStringList &arguments, int deadlineMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const fixture::Launch launch =
        fixture::withTestedClient(QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"), arguments);
    process.start(launch.program, launch.arguments);
    const bool ended = process.waitForFinished(deadlineMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    ProgramRun run;
    run.output = QString::fromUtf8(process.readAll());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

} // namespace vondal::testing
