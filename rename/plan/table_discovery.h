// Asks the catalog which tables have a column, so tables added to the installation are renamed
// from the next run on without the program knowing them.
#pragma once

#include "db/lookup_channel.h"
#include "rename/sql/column_type.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vondal::rename {

enum class CodeColumn { EmployeeId, ChangedBy };

QString columnName(CodeColumn column);
// The catalog query for a column: tables in ascending name order, one per row, the name in field
// 0 and the column's declared type after it; names beginning with "VIEW" left out, and only
// relations and columns that an UPDATE can change.
QString tablesHavingColumnQuery(CodeColumn column);
// Those columns' FROM and WHERE, the column RF, its table R and its domain F, the condition on
// its name given ("IN ('EMPLOYEE_ID', 'CHG_USER')"): for a branch of another query.
QString codeColumnsFrom(const QString &nameCondition);
// A column's type as nine fields of a query over RDB$RELATION_FIELDS RF joined to its RDB$FIELDS F,
// and the type read back from the current row, its first field at `first`.
QString columnTypeFields();
ColumnType readColumnType(const db::LookupChannel &lookup, int first);

struct TableColumn {
    QByteArray table; // exactly as the catalog holds it: an identifier, not text in the code page
    ColumnType type;
};

// Run on the lookup channel.
QList<TableColumn> findTableColumns(db::LookupChannel &lookup, CodeColumn column);
// Both columns' tables in one request: EMPLOYEE_ID's first, then CHG_USER's, each in name order.
QList<QList<TableColumn>> findTableColumnsOfBoth(db::LookupChannel &lookup);
QList<QByteArray> findTablesHavingColumn(db::LookupChannel &lookup, CodeColumn column);

// A name from the catalog, for people to read: the catalog holds names as Unicode (UTF-8) or, in
// older databases, in the shop's code page 950.
QString readableCatalogName(const QByteArray &catalogName);
// Tables where the server may be: one name, or the first three and how many more, as one of them.
QString readableTableNames(const QList<QByteArray> &catalogNames);

} // namespace vondal::rename
