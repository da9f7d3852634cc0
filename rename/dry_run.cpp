#include "dry_run.h"

#include "db/transaction_scope.h"
#include "rename_checks.h"
#include "rename_statement.h"
#include "table_discovery.h"

namespace vondal::rename {

QList<RowsToRename> countRowsToRename(FormPort &form, db::Channels &channels)
{
    refuseBlankNewCode(form);
    channels.connection.open();
    db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                  db::TransactionScope::Access::ReadOnly);
    checkCodesInDatabase(form, channels.lookup);
    QList<RowsToRename> counts;
    for (CodeColumn column : {CodeColumn::EmployeeId, CodeColumn::ChangedBy}) {
        const QString name = columnName(column);
        for (const QByteArray &table : findTablesHavingColumn(channels.lookup, column)) {
            const QByteArray quotedColumn = quotedIdentifier(name.toLatin1());
            channels.lookup.lookup(
                db::EncodedSql{"SELECT COUNT(*) FROM " + quotedIdentifier(table) + " WHERE " + quotedColumn + " = ?"},
                {form.oldCode()});
            counts.append({name, table, channels.lookup.fieldAsString(0).toLongLong()});
        }
    }
    return counts;
}

} // namespace vondal::rename
