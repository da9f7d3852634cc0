// Asks the catalog which tables have a column, so tables added to the installation are renamed
// from the next run on without the program knowing them.
#pragma once

#include "db/lookup_channel.h"

#include <QList>

namespace vondal::rename {

enum class CodeColumn { EmployeeId, ChangedBy };

QString columnName(CodeColumn column);
// The catalog query for a column: tables in ascending name order, one per row in field 0, names
// beginning with "VIEW" left out, and only relations and columns that an UPDATE can change.
QString tablesHavingColumnQuery(CodeColumn column);
// The tables' names exactly as the catalog holds them (identifiers, not text in the program's
// code page), run on the lookup channel.
QList<QByteArray> findTablesHavingColumn(db::LookupChannel &lookup, CodeColumn column);

} // namespace vondal::rename
