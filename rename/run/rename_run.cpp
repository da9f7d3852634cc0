/*
 * Carries a request through checks, renaming and commit, and turns the result into a RunEnd.
 * runRename wraps the work in two layers: the outer supplies the answer about merges, the inner
 * starts a conflicted try again. Each try has a tally of its own, so what a rolled-back try
 * counted does not reach the end of the next. Rows left behind are looked for only after a commit.
 */
#include "rename_run.h"

#include "left_behind.h"
#include "merge_question.h"
#include "one_transaction.h"
#include "rename/passes/rename_pass.h"
#include "rename/plan/history_merge.h"
#include "rename/request/pair_checks.h"
#include "rename/request/refusal.h"
#include "run_retry.h"
#include "run_tally.h"

#include <QCoreApplication>

#include <functional>

namespace vondal::rename {
namespace {

// The checks inside the transaction, then every table; the plan followed. Checked again inside:
// another program may have changed EMPLOYEE since.
RenamedTables renameChecked(RunTally &tally, db::Channels &channels, const RenameRequest &request,
                            const std::function<void()> &checks, const AllowMerge &allowMerge)
{
    // Declared outside the callback because the tables are needed after the commit, to look for
    // rows left behind.
    RenamedTables passes;
    renameInOneTransaction(channels, request.pairs, tally, [&](const std::stop_token &stop) {
        checks();
        passes = renameEveryTable(tally, channels, request.pairs, stop, allowMerge, request.rowsGiven);
        // Last in the callback: an exception from the checks or the passes skips it.
        tally.committing();
    });
    return passes;
}

RenamedTables renameAsAsked(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    switch (request.checks) {
    case RenameRequest::Checks::OnePair:
        // Takes the pair alone, without a channel, so it can refuse before the transaction begins.
        // first() needs at least one pair.
        refuseNewCodeAlone(request.pairs.first());
        return renameChecked(
            tally, channels, request, [&] { checkCodesInDatabase(channels.lookup, request.pairs.first()); },
            tally.asking(request.allowMerge));
    case RenameRequest::Checks::Batch:
        return renameChecked(
            tally, channels, request,
            [&] {
                const QList<PairInDatabase> found = lookUpPairs(channels.lookup, request.pairs);
                if (const QList<PairProblem> problems = problemsOf(request.pairs, &found); !problems.isEmpty()) {
                    const PairProblem &first = problems.first();
                    throw Refusal(
                        problems,
                        QCoreApplication::translate("rename", "第 %1 行：%2").arg(first.line).arg(first.text));
                }
            },
            tally.asking(request.allowMerge));
    case RenameRequest::Checks::Finish:
        // The rows that others wrote with the run's old codes since: the new codes' own rows
        // are no merge.
        return renameChecked(
            tally, channels, request, [&] { checkFinishInDatabase(channels.lookup, request.pairs); }, acceptOwnRows);
    }
    // Each case above returns; a value matching none would rename nothing.
    return {};
}

RunEnd tryOnce(const RenameRequest &request, db::Channels &channels, Progress &progress)
{
    RunTally tally(progress);
    RenamedTables renamed;
    // The rename runs while the argument is evaluated, so told() copies the tally after the last
    // table has reported. If the rename throws, `renamed` stays empty.
    RunEnd end = tally.told(endOf([&] { renamed = renameAsAsked(tally, channels, request); }));
    if (end.committed()) {
        tally.countingLeftBehind();
        tellLeftBehind(end, channels, renamed, request.pairs, {}, &tally);
    }
    return end;
}

} // namespace

bool acceptOwnRows(const QList<HistoryMerge> &)
{
    // A finish passes this without tally.asking(), which is why its end records no merge.
    return true;
}

RunEnd runRename(const RenameRequest &request, db::Channels &channels, Progress &progress)
{
    return withMergesDecided(request.allowMerge, request.mergeAnswerWaits, [&](const AllowMerge &answer) {
        // A copy, since the caller's request is const; made outside the retry, so every try starts
        // with the same answer.
        RenameRequest asked = request;
        asked.allowMerge = answer;
        return retriedOnConflict(
            progress, [&] { return channels.connection.retryCount(); },
            [&] { return tryOnce(asked, channels, progress); });
    });
}

} // namespace vondal::rename
