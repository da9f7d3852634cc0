// What every rename from the command line begins and ends with: its terminal, its clock, the
// sections it was given and how their problems end it, and its end said and turned into the
// exit code.
#pragma once

#include "console_reporter.h"
#include "rename/run/dry_run.h"
#include "rename/run/outcome.h"
#include "rename_runs.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace vondal::cli {

class RenameSession {
  public:
    RenameSession(const PairsRequest &request, QStringList sections);

    ConsoleReporter &console() { return console_; }
    // What the operator said with --merge, put to the run.
    rename::AllowMerge allowMerge();
    // A section that cannot be used is named, with its file, before any connection is tried.
    std::optional<int> refuseUnusableSections();
    // Runs checks that come before the run's transaction: a stop or an error there ends the run,
    // and the journal says so.
    rename::RunEnd checked(const QString &database, const std::function<void()> &checks);
    // Records a rename that ended before its transaction (a dry run is no attempt to rename), and
    // says its end.
    int endedBeforeStart(const QString &database, const rename::RunEnd &end);

    // The end said, and as the exit code: what changed once renamed, the error's or refusal's
    // text otherwise.
    int present(const rename::RunEnd &end);
    // A dry run's counts in one database, or the end of one that could not count.
    int presentCounts(const rename::RunEnd &end, const QList<rename::RowsToRename> &counts);
    // A dry run over several databases: each one's counts under its name, as it is counted; then
    // its end.
    void sayCounts(const QList<rename::RowsToRename> &counts, const QString &database);
    int presentDryRun(const rename::RunEnd &end);

  private:
    void record(const QString &database, qint64 durationMs, const rename::RunEnd &end);
    void sayTable(const QList<rename::RowsToRename> &counts);

    const PairsRequest &request_;
    QStringList sections_;
    QElapsedTimer clock_;
    ConsoleReporter console_;
};

} // namespace vondal::cli
