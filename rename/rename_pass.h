// One pass of a rename over the tables having a column, as the window shows it: the gauge's
// maximum is the number of tables, its value the tables begun, advanced before each table.
#pragma once

#include "db/channels.h"
#include "form_port.h"
#include "table_discovery.h"

#include <functional>

namespace vondal::rename {

// renameTable runs one table's statements (the name as the catalog holds it, the column's name)
// and returns the rows they changed. A stop request ends the pass before the next table.
using TableRenamer = std::function<quint64(const QByteArray &table, const QByteArray &column)>;
void renamePass(FormPort &form, db::Channels &channels, CodeColumn column, const TableRenamer &renameTable);

} // namespace vondal::rename
