#include "rename_run.h"

#include "one_transaction.h"
#include "rename_checks.h"
#include "rename_statement.h"
#include "table_discovery.h"

namespace vondal::rename {
namespace {

void renamePass(FormPort &form, db::Channels &channels, CodeColumn column)
{
    const QList<QByteArray> tables = findTablesHavingColumn(channels.lookup, column);
    if (tables.isEmpty())
        return;
    form.setGaugeMaximum(static_cast<int>(tables.size()));
    int begun = 0;
    form.setGaugeValue(begun);
    const QByteArray statementColumn = columnName(column).toLatin1();
    for (const QByteArray &table : tables) {
        stopIfRequested();
        form.setGaugeValue(++begun);
        form.tableBegun(columnName(column), begun, static_cast<int>(tables.size()), table);
        // The table's name goes into the statement exactly as the catalog holds it.
        const quint64 rows =
            channels.statements.execute(renameStatement(table, statementColumn), {form.newCode(), form.oldCode()});
        form.tableRenamed(columnName(column), table, rows);
    }
}

} // namespace

void runRename(FormPort &form, db::Channels &channels)
{
    refuseBlankNewCode(form);
    renameInOneTransaction(form, channels, {{form.oldCode(), form.newCode()}}, [&] {
        checkCodesInDatabase(form, channels.lookup);
        renamePass(form, channels, CodeColumn::EmployeeId);
        renamePass(form, channels, CodeColumn::ChangedBy);
    });
}

} // namespace vondal::rename
