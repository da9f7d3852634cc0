// What every rename from the command line ends with: its terminal, the operator's word on merges
// (--merge), and its end said and turned into the exit code.
#pragma once

#include "console_reporter.h"
#include "rename/run/dry_run.h"
#include "rename/run/outcome.h"
#include "rename_runs.h"

namespace vondal::cli {

class RenameSession {
  public:
    explicit RenameSession(const PairsRequest &request);

    ConsoleReporter &console() { return console_; }
    // What the operator said with --merge, put to the run.
    rename::AllowMerge allowMerge();

    // The end said, and as the exit code: what changed once renamed, the error's or refusal's
    // text otherwise.
    int present(const rename::RunEnd &end);
    // A dry run's counts in one database (`member` empty), or under a chain member's name, as
    // each is counted.
    void sayCounts(const QList<rename::RowsToRename> &counts, const QString &member);
    // A dry run's end, its counts said already.
    int presentDryRun(const rename::RunEnd &end);

  private:
    void sayTable(const QList<rename::RowsToRename> &counts);

    const PairsRequest &request_;
    ConsoleReporter console_;
};

} // namespace vondal::cli
