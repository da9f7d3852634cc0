/*
 * Forecasts a rename by planning it and counting rows inside a read-only transaction. The
 * countRowsToRename and countRowsToFinish entries give countReadOnly their pairs, merge answer and
 * checks; it opens the connection, begins the transaction, runs the checks and then calls countIn.
 * There the plan's tables are listed first, countPassRows fills in their rows pass by pass, and
 * the merges are decided last from those same counts. countPassRows begins no transaction of its
 * own, so whoever calls it must hold one.
 */
#include "dry_run.h"

#include "db/transaction_scope.h"
#include "rename/passes/pass_chunks.h"
#include "rename/passes/request_whereabouts.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/pair_checks.h"
#include "rename/run/chain_limbo.h"
#include "rename/stop/run_stop.h"
#include "rename_run.h"

#include <functional>
#include <limits>

namespace vondal::rename {

namespace {

// In the caller's transaction, in the order a rename would touch the tables, a block of tables
// per request.
QList<RowsToRename> countIn(db::Channels &channels, const QList<CodePair> &pairs, const AllowMerge &allowMerge,
                            const RowsGiven &rowsGiven, const std::stop_token &stop)
{
    QList<RowsToRename> counts;
    MergeGrounds grounds;
    const QList<PlannedPass> passes = planRename(channels, pairs, &grounds, rowsGiven);
    const CodeListLimits limits = blockListLimits(channels.connection, pairs, BlockWork::Forecast);
    // Each table that holds both columns read once for both, as the rename reads it.
    const ColumnFold fold = foldColumns(passes, grounds);
    // Sized by the second pass's tables, because the first pass's reads put rows in here for the
    // second to count from. A plan that has not exactly two passes leaves it at size 0.
    CarriedRows carried(passes.size() == 2 ? passes[1].tables.size() : 0);
    QList<PassRows> found;
    for (qsizetype p = 0; p < passes.size(); ++p) {
        const PlannedPass &pass = passes[p];
        const QString name = columnName(pass.column);
        // Positions start again at 0 in each pass while counts runs on: with 5 tables in the first
        // pass, table 2 of the second is counts[7]. The entries must therefore be appended in the
        // order of pass.tables.
        const qsizetype firstCount = counts.size();
        // A table with no pairs of its own still gets an entry, so that its leftOut reasons are
        // told, but its triggers are not listed.
        for (const PlannedTable &table : pass.tables)
            counts.append(
                {name, table.table, 0, table.pairs.isEmpty() ? QStringList() : table.triggers, table.leftOut});
        // The order of the passes matters: pass 0 reads with the fold and fills carried, and pass
        // 1 takes its rows from there.
        found << countPassRows(channels, pass, pairs, limits, BlockWork::Forecast, stop, nullptr,
                               p == 0 ? &fold : nullptr, p == 0 ? &carried : nullptr, p == 1 ? &carried : nullptr);
        for (qsizetype i = 0; i < found.last().rows.size(); ++i)
            counts[firstCount + i].rows = static_cast<qint64>(found.last().rows[i]);
    }
    // The merges the rename would put to the operator, from the same counts.
    throwIfStopped(stop);
    (void)decideMerges(channels, passes, pairs, grounds, found, allowMerge, rowsGiven);
    // Reached only when decideMerges raised nothing. Its answer is dropped, since no row is going
    // to be changed here.
    return counts;
}

// Counts in a read-only transaction, after the checks, stopping at once on request; an error that
// met an earlier run's rows in limbo says how to resolve them.
QList<RowsToRename> countReadOnly(db::Channels &channels, const QList<CodePair> &pairs, const AllowMerge &allowMerge,
                                  const RowsGiven &rowsGiven, const std::function<void()> &checks)
{
    QList<RowsToRename> counts;
    runStoppably({&channels.connection}, [&](const std::stop_token &stop) {
        channels.connection.open();
        try {
            // Declared inside the try, so an error ends this transaction before the handlers below
            // run and withLimboHint asks the database.
            const db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                                db::TransactionScope::Access::ReadOnly);
            // A check that raises ends the transaction before planRename is reached.
            checks();
            counts = countIn(channels, pairs, allowMerge, rowsGiven, stop);
        } catch (const SchemaRefusal &) {
            // Caught ahead of DbError, so that a refusal keeps its own text and gets no limbo
            // hint.
            throw;
        } catch (const db::DbError &error) {
            throwIfStopped(stop); // a cancelled statement is no reason to look for limbo
            throw withLimboHint(error, channels);
        }
    });
    return counts;
}

} // namespace

// Sends the pass as a series of blocks. nextChunk fills chunk and returns the cursor for the
// following one, runPassBlock runs it, and the answer callback adds each statement's rows to
// found. The result has one entry for each of the pass's tables, in their order, whatever the
// blocks were.
PassRows countPassRows(db::Channels &channels, const PlannedPass &pass, const QList<CodePair> &pairs,
                       CodeListLimits limits, BlockWork work, const std::stop_token &stop, Progress *progress,
                       const ColumnFold *fold, CarriedRows *alongFound, const CarriedRows *carried)
{
    const QString column = columnName(pass.column);
    const bool byTable = answersTableByTable(channels.connection);
    RequestWhereabouts whereabouts(channels.connection, stop);
    PassRows found(pass.tables.size());
    // Rows that an earlier pass read along go in before any block is sent; nextChunk is given the
    // same carried, so that both agree on what has been counted.
    addCarried(found, carried);
    QList<BlockTable> chunk;
    // Only nextChunk moves the cursor, so it must move on even when it leaves the chunk empty, or
    // this loop would not end.
    for (PassCursor at; at.table < pass.tables.size();) {
        throwIfStopped(stop);
        at = nextChunk(pass, at, std::numeric_limits<qsizetype>::max(), work, limits, chunk, fold, carried);
        if (chunk.isEmpty())
            continue;
        // One past the statement that answered last, hence the one still awaited: once statement 1
        // has answered it is 2. When it reaches chunk.size() there is no table left to report as
        // underway.
        qsizetype answered = 0;
        runAside([&](const PostAnswer &post) { runPassBlock(channels, chunk, pairs, work, post); },
                 [&](const StatementAnswer &answer) {
                     // answer.statement counts within this chunk, while found and alongFound go by
                     // the table's position in the pass.
                     const qsizetype position = chunk[answer.statement].position;
                     found.add(position, answer.rows, answer.newCodeByPair);
                     keepAlong(alongFound, fold, position, answer.along);
                     answered = answer.statement + 1;
                 },
                 [&](std::chrono::milliseconds waited) {
                     if (progress && answered < chunk.size())
                         progress->stillWorking(column,
                                                whereabouts.narrowed(tablesUnderway(chunk, answered, byTable), waited),
                                                waited.count());
                 });
    }
    return found;
}

QList<RowsToRename> countRowsToRename(db::Channels &channels, const CodePair &pair, const AllowMerge &allowMerge,
                                      const RowsGiven &rowsGiven)
{
    // Comes before countReadOnly opens the connection, so a pair refused here never reaches the
    // database. The other check needs the database and runs inside the transaction.
    refuseNewCodeAlone(pair);
    return countReadOnly(channels, {pair}, allowMerge, rowsGiven, [&] { checkCodesInDatabase(channels.lookup, pair); });
}

QList<RowsToRename> countRowsToRename(db::Channels &channels, const QList<CodePair> &pairs,
                                      const AllowMerge &allowMerge, const RowsGiven &rowsGiven)
{
    return countReadOnly(channels, pairs, allowMerge, rowsGiven, [] {});
}

QList<RowsToRename> countRowsToFinish(db::Channels &channels, const QList<CodePair> &pairs)
{
    // The caller is not asked about merges here: acceptOwnRows answers instead, and no rowsGiven
    // is passed.
    return countReadOnly(channels, pairs, acceptOwnRows, {}, [&] { checkFinishInDatabase(channels.lookup, pairs); });
}

} // namespace vondal::rename
