#include "rename_run.h"

#include "one_transaction.h"
#include "rename/passes/rename_pass.h"
#include "rename/request/pair_checks.h"
#include "rename/request/refusal.h"
#include "run_tally.h"

#include <QCoreApplication>

namespace vondal::rename {
namespace {

void renameOnePair(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    const CodePair &pair = request.pairs.first();
    refuseNewCodeAlone(pair);
    renameInOneTransaction(channels, request.pairs, [&](const RunStop &stop) {
        checkCodesInDatabase(channels.lookup, pair);
        renameEveryTable(tally, channels, request.pairs, stop, tally.asking(request.allowMerge));
    });
}

void renameBatch(RunTally &tally, db::Channels &channels, const RenameRequest &request)
{
    renameInOneTransaction(channels, request.pairs, [&](const RunStop &stop) {
        // Checked again inside the transaction: another program may have changed EMPLOYEE since.
        const QList<PairInDatabase> found = lookUpPairs(channels.lookup, request.pairs);
        if (const QList<PairProblem> problems = problemsOf(request.pairs, &found); !problems.isEmpty()) {
            const PairProblem &first = problems.first();
            throw Refusal(problems,
                          QCoreApplication::translate("rename", "第 %1 行：%2").arg(first.line).arg(first.text));
        }
        renameEveryTable(tally, channels, request.pairs, stop, tally.asking(request.allowMerge));
    });
}

} // namespace

RunEnd runRename(const RenameRequest &request, db::Channels &channels, Progress &progress)
{
    RunTally tally(progress);
    const RunEnd end = endOf([&] {
        if (request.checks == RenameRequest::Checks::OnePair)
            renameOnePair(tally, channels, request);
        else
            renameBatch(tally, channels, request);
    });
    return tally.told(end);
}

} // namespace vondal::rename
