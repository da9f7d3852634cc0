// What the rename will do in one database, decided from its catalog before anything changes:
// each pass's tables in the order foreign keys need, the pairs each table's column can hold, why
// the others are left out there, and the UPDATE triggers each statement will set off.
#pragma once

#include "code_pair.h"
#include "column_type.h"
#include "db/channels.h"
#include "db/db_error.h"
#include "table_discovery.h"

namespace vondal::rename {

struct PlannedTable {
    QByteArray table; // as the catalog holds it
    ColumnType type;
    QList<qsizetype> pairs; // the run's pairs (by index) that the table's statement renames; none: left out
    QStringList leftOut;    // why pairs are left out here, for the operator; empty when none is
    QStringList triggers;   // "NAME (before)", "NAME (after)", in the order they fire
};

struct PlannedPass {
    CodeColumn column;
    QList<PlannedTable> tables;
};

// A column holds rows of an old code but cannot hold its new code: the rename refuses before
// anything changes, naming every such column. Its text is for the operator.
class SchemaRefusal : public db::DbError {
  public:
    using DbError::DbError;
};

// In the caller's transaction. A column whose type cannot hold a pair's old code has none of its
// rows, and one that cannot hold the new code but has no row of the old: the pair is left out
// there. Raises SchemaRefusal when a column cannot hold a new code that its rows would need.
QList<PlannedPass> planRename(db::Channels &channels, const QList<CodePair> &pairs);

} // namespace vondal::rename
