// What a front end asks of the rename, whole, and its one way through. A job names its pairs and
// how they are checked, its databases (one, or a chain's members), whether it renames or only
// counts, the operator's word on merges, and the earlier run it takes up (an undo, a finish). One
// pair is a batch of one; a chain is a job over several members. The job checks, runs and
// records itself: the journal keeps every job that set out to rename (a dry run is none), also one
// that ended before it began, however it ended. The front end presents the end, nothing more.
#pragma once

#include "db/channels.h"
#include "rename/journal/journal.h"
#include "rename/request/pair_checks.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"
#include "rename/run/dry_run.h"
#include "rename/run/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vondal::rename {

struct RenameJob {
    QList<CodePair> pairs;
    // The pairs' own problems found before the job (a batch file's, by line), located in `file`;
    // without a file the policy's (problemsOf) are the job's own to find.
    QList<PairProblem> problems = {};
    QString file = {};
    RenameRequest::Checks checks = RenameRequest::Checks::OnePair;
    // The connections file's sections: one database, or a chain's members.
    QStringList sections = {QStringLiteral("Vondal")};
    bool dryRun = false;
    AllowMerge allowMerge = {};
    // The answer waits for a person: asked in one database with no transaction open (see
    // merge_question.h). A chain's members answer at once, as the command line's --merge does.
    bool mergeAnswerWaits = false;
    RowsGiven rowsGiven = {}; // an undo's: what the run it takes back gave each column
    TakenUp takesUp = {};
    // Where a dry run's counts go, as each database is counted: `member` is empty for one database.
    std::function<void(const QList<RowsToRename> &counts, const QString &member)> counted = {};
};

// Runs the job in its sections' databases, each on a connection of its own; a section that cannot
// be used is named, with its file, before any connection is tried.
RunEnd runJob(const RenameJob &job, Progress &progress);
// The same in the one database of `channels`, whose connection stays the caller's (the window's,
// kept open between its lookups); its sections are not looked at.
RunEnd runJob(const RenameJob &job, db::Channels &channels, Progress &progress);

} // namespace vondal::rename
