// The order of a pass's tables that foreign keys on the code column need: a table whose code
// another table's key refers to is renamed first, so that a key with ON UPDATE CASCADE carries
// the new code to the referring rows instead of the referring rows getting a code that the
// referred table does not hold yet.
#pragma once

#include "table_discovery.h"

#include <QList>

namespace vondal::rename {

struct CodeReference {
    QByteArray referring; // as the catalog holds the names
    QByteArray referred;
};

// The foreign keys whose column in the referring table and in the referred one are both the
// pass's column.
QList<CodeReference> findCodeReferences(db::LookupChannel &lookup, CodeColumn column);

// The tables (in the catalog's name order) reordered so that a referred table comes before the
// tables referring to it; the name order everywhere else. A self reference changes nothing, and
// the tables of a cycle keep their name order among themselves.
QList<TableColumn> orderedByReferences(const QList<TableColumn> &tables, const QList<CodeReference> &references);

} // namespace vondal::rename
