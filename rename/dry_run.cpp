/*
 * Counts the rows that hold the old codes, for each column and table in the rename's plan, and
 * changes none of them. Both entry points open the connection, begin a read-only transaction that
 * lasts until they return, and hand over to countIn. A single pair is checked first; a list is
 * counted as it comes.
 */
#include "dry_run.h"

#include "db/transaction_scope.h"
#include "rename_checks.h"
#include "rename_plan.h"
#include "rename_statement.h"

#include <optional>

namespace vondal::rename {

namespace {

// The most codes bound in one IN list: 1200 pairs run as three statements of 500, 500 and 200.
constexpr qsizetype kCodesPerStatement = 500;

// Adds up the chunks' counts, so an old code repeated in two chunks would have its rows counted
// twice; without pairs nothing runs and the sum is 0.
qint64 rowsHoldingAny(db::Channels &channels, const PlannedTable &table, const QByteArray &quotedColumn)
{
    qint64 rows = 0;
    for (qsizetype first = 0; first < table.pairs.size(); first += kCodesPerStatement) {
        QStringList chunk;
        for (const CodePair &pair : table.pairs.mid(first, kCodesPerStatement))
            chunk << pair.oldCode;
        QByteArray placeholders = "?";
        for (qsizetype i = 1; i < chunk.size(); ++i)
            placeholders += ", ?";
        channels.lookup.lookup(db::EncodedSql{"SELECT COUNT(*) FROM " + quotedIdentifier(table.table) + " WHERE " +
                                              quotedColumn + " IN (" + placeholders + ")"},
                               chunk);
        rows += channels.lookup.fieldAsString(0).toLongLong();
    }
    return rows;
}

// In the caller's transaction, in the order a rename would touch the tables.
QList<RowsToRename> countIn(db::Channels &channels, const QList<CodePair> &pairs)
{
    QList<RowsToRename> counts;
    for (const PlannedPass &pass : planRename(channels, pairs)) {
        const QString name = columnName(pass.column);
        const QByteArray quotedColumn = quotedIdentifier(name.toLatin1());
        // A table whose pairs are all left out still gets an entry, with 0 rows and no triggers,
        // as no statement would run there.
        for (const PlannedTable &table : pass.tables)
            counts.append({name, table.table, rowsHoldingAny(channels, table, quotedColumn),
                           table.pairs.isEmpty() ? QStringList() : table.triggers, table.leftOut});
    }
    return counts;
}

void openReadOnly(db::Channels &channels, std::optional<db::TransactionScope> &scope)
{
    channels.connection.open();
    scope.emplace(channels.connection, db::TransactionScope::UndoLog::Kept, db::TransactionScope::Access::ReadOnly);
}

} // namespace

QList<RowsToRename> countRowsToRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair)
{
    // Needs no connection, so it comes before opening one; the second check reads the database
    // inside the transaction that the counts use.
    refuseNewCodeAlone(reporter, nullptr, pair);
    std::optional<db::TransactionScope> readOnly;
    openReadOnly(channels, readOnly);
    checkCodesInDatabase(reporter, nullptr, channels.lookup, pair);
    return countIn(channels, {pair});
}

QList<RowsToRename> countRowsToRename(db::Channels &channels, const QList<CodePair> &pairs)
{
    std::optional<db::TransactionScope> readOnly;
    openReadOnly(channels, readOnly);
    return countIn(channels, pairs);
}

} // namespace vondal::rename
