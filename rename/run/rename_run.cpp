#include "rename_run.h"

#include "left_behind.h"
#include "one_transaction.h"
#include "rename/passes/rename_pass.h"
#include "rename/plan/history_merge.h"
#include "rename/request/pair_checks.h"
#include "rename/request/refusal.h"
#include "run_retry.h"
#include "run_tally.h"

#include <QCoreApplication>

namespace vondal::rename {
namespace {

QList<PlannedPass> renameOnePair(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    const CodePair &pair = request.pairs.first();
    refuseNewCodeAlone(pair);
    QList<PlannedPass> passes;
    renameInOneTransaction(channels, request.pairs, [&](const RunStop &stop) {
        checkCodesInDatabase(channels.lookup, pair);
        passes = renameEveryTable(tally, channels, request.pairs, stop, tally.asking(request.allowMerge));
        tally.committing();
    });
    return passes;
}

QList<PlannedPass> renameBatch(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    QList<PlannedPass> passes;
    renameInOneTransaction(channels, request.pairs, [&](const RunStop &stop) {
        // Checked again inside the transaction: another program may have changed EMPLOYEE since.
        const QList<PairInDatabase> found = lookUpPairs(channels.lookup, request.pairs);
        if (const QList<PairProblem> problems = problemsOf(request.pairs, &found); !problems.isEmpty()) {
            const PairProblem &first = problems.first();
            throw Refusal(problems,
                          QCoreApplication::translate("rename", "第 %1 行：%2").arg(first.line).arg(first.text));
        }
        passes = renameEveryTable(tally, channels, request.pairs, stop, tally.asking(request.allowMerge));
        tally.committing();
    });
    return passes;
}

// The rows that others wrote with the run's old codes since: its pairs again, the new codes'
// own rows no merge.
QList<PlannedPass> finishRun(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    QList<PlannedPass> passes;
    renameInOneTransaction(channels, request.pairs, [&](const RunStop &stop) {
        checkFinishInDatabase(channels.lookup, request.pairs);
        passes = renameEveryTable(tally, channels, request.pairs, stop, acceptOwnRows);
        tally.committing();
    });
    return passes;
}

RunEnd tryOnce(const RenameRequest &request, db::Channels &channels, Progress &progress)
{
    RunTally tally(progress);
    QList<PlannedPass> passes;
    RunEnd end = tally.told(endOf([&] {
        switch (request.checks) {
        case RenameRequest::Checks::OnePair:
            passes = renameOnePair(tally, channels, request);
            break;
        case RenameRequest::Checks::Batch:
            passes = renameBatch(tally, channels, request);
            break;
        case RenameRequest::Checks::Finish:
            passes = finishRun(tally, channels, request);
            break;
        }
    }));
    if (end.committed())
        tellLeftBehind(end, channels, passes, request.pairs);
    return end;
}

} // namespace

bool acceptOwnRows(const QList<HistoryMerge> &)
{
    return true;
}

RunEnd runRename(const RenameRequest &request, db::Channels &channels, Progress &progress)
{
    return retriedOnConflict(
        progress, [&] { return channels.connection.retryCount(); },
        [&] { return tryOnce(request, channels, progress); });
}

} // namespace vondal::rename
