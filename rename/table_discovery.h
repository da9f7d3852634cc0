// Asks the catalog which tables have a column, so tables added to the installation are renamed
// from the next run on without the program knowing them.
#pragma once

#include "db/client_data_set.h"

namespace vondal::rename {

enum class CodeColumn { EmployeeId, ChangedBy };

QString columnName(CodeColumn column);
// The catalog query for a column: tables in ascending name order, one per row in field 0, names
// beginning with "VIEW" left out, and only relations and columns that an UPDATE can change.
QString tablesHavingColumnQuery(CodeColumn column);
// Runs the query, leaving the table list on the lookup channel.
void findTablesHavingColumn(db::ClientDataSet &lookup, CodeColumn column);

} // namespace vondal::rename
