#include "rename_pass.h"

#include "one_transaction.h"

namespace vondal::rename {

void renamePass(FormPort &form, db::Channels &channels, CodeColumn column, const TableRenamer &renameTable)
{
    const QList<QByteArray> tables = findTablesHavingColumn(channels.lookup, column);
    if (tables.isEmpty())
        return;
    const int count = static_cast<int>(tables.size());
    form.setGaugeMaximum(count);
    int begun = 0;
    form.setGaugeValue(begun);
    const QString name = columnName(column);
    for (const QByteArray &table : tables) {
        stopIfRequested();
        form.setGaugeValue(++begun);
        form.tableBegun(name, begun, count, table);
        form.tableRenamed(name, table, renameTable(table, name.toLatin1()));
    }
}

} // namespace vondal::rename
