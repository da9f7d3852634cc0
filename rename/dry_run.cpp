#include "dry_run.h"

#include "db/transaction_scope.h"
#include "rename_checks.h"
#include "rename_statement.h"
#include "table_discovery.h"

namespace vondal::rename {

namespace {

constexpr qsizetype kCodesPerStatement = 500;

// In the caller's transaction, in the order a rename would touch the tables.
QList<RowsToRename> countIn(db::Channels &channels, const QStringList &oldCodes)
{
    QList<RowsToRename> counts;
    for (CodeColumn column : {CodeColumn::EmployeeId, CodeColumn::ChangedBy}) {
        const QString name = columnName(column);
        const QByteArray quotedColumn = quotedIdentifier(name.toLatin1());
        for (const QByteArray &table : findTablesHavingColumn(channels.lookup, column)) {
            qint64 rows = 0;
            for (qsizetype first = 0; first < oldCodes.size(); first += kCodesPerStatement) {
                const QStringList chunk = oldCodes.mid(first, kCodesPerStatement);
                QByteArray placeholders = "?";
                for (qsizetype i = 1; i < chunk.size(); ++i)
                    placeholders += ", ?";
                channels.lookup.lookup(db::EncodedSql{"SELECT COUNT(*) FROM " + quotedIdentifier(table) + " WHERE " +
                                                      quotedColumn + " IN (" + placeholders + ")"},
                                       chunk);
                rows += channels.lookup.fieldAsString(0).toLongLong();
            }
            counts.append({name, table, rows});
        }
    }
    return counts;
}

} // namespace

QList<RowsToRename> countRowsToRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair)
{
    refuseNewCodeAlone(reporter, nullptr, pair);
    channels.connection.open();
    db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                  db::TransactionScope::Access::ReadOnly);
    checkCodesInDatabase(reporter, nullptr, channels.lookup, pair);
    return countIn(channels, {pair.oldCode});
}

QList<RowsToRename> countRowsHoldingAny(db::Channels &channels, const QStringList &oldCodes)
{
    channels.connection.open();
    db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                  db::TransactionScope::Access::ReadOnly);
    return countIn(channels, oldCodes);
}

} // namespace vondal::rename
