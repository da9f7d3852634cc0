// The order of a pass's tables that foreign keys on the code column need: a table whose code
// another table's key refers to is renamed first, so that a key with ON UPDATE CASCADE carries
// the new code to the referring rows instead of the referring rows getting a code that the
// referred table does not hold yet.
#pragma once

#include "key_consequences.h"
#include "table_discovery.h"

#include <QList>

namespace vondal::rename {

struct CodeReference {
    QByteArray referring; // as the catalog holds the names
    QByteArray referred;
    CodeColumn column = CodeColumn::EmployeeId;
};

// The foreign keys (among the keys on codes) whose column in the referring table and in the
// referred one are the same code column, for both passes.
QList<CodeReference> codeReferences(const QList<KeyOnCode> &keys);

// The tables (in the catalog's name order) reordered so that a referred table comes before the
// tables referring to it through their pass's column (references of the other column are not
// looked at); the name order everywhere else. A self reference changes nothing, and
// the tables of a cycle keep their name order among themselves.
QList<TableColumn> orderedByReferences(const QList<TableColumn> &tables, CodeColumn column,
                                       const QList<CodeReference> &references);

} // namespace vondal::rename
