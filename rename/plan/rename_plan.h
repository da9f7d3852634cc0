// What the rename will do in one database, decided from its catalog before anything changes:
// each pass's tables in the order foreign keys need, the pairs each table's column can hold, why
// the others are left out there, and the UPDATE triggers each statement will set off.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"
#include "rename/request/rename_request.h"
#include "rename/sql/column_type.h"
#include "table_discovery.h"

namespace vondal::rename {

struct PlannedTable {
    QByteArray table; // as the catalog holds it
    ColumnType type;
    QList<qsizetype> pairs; // the run's pairs (by index) that the table's statement renames; none: left out
    // Pairs left out here because the column cannot hold the old code, though it can hold the new:
    // rows of the new code there will read as the renamed employee's.
    QList<qsizetype> newCodeOnly;
    QStringList leftOut;  // why pairs are left out here, for the operator; empty when none is
    QStringList triggers; // "NAME (before)", "NAME (after)", in the order they fire
};

struct PlannedPass {
    CodeColumn column;
    QList<PlannedTable> tables;
};

// What would stop the rename or hurt its data, found before anything changes: a column that holds
// rows of an old code but cannot hold its new code, a read-only database, a table the login may
// not update, a foreign key without a cascade that rows of an old code refer through, codes that a
// column compares as one, a merge of histories the operator did not allow. Its text names each
// (the first eight) and is for the operator.
class SchemaRefusal : public db::DbError {
  public:
    using DbError::DbError;
};
// The merge that the operator was asked about and would not allow.
class MergeDeclined : public SchemaRefusal {
  public:
    using SchemaRefusal::SchemaRefusal;
};

// A refusal's lines, said to have changed nothing.
QString refusalText(QStringList shown);

// In the caller's transaction. A column whose type cannot hold a pair's old code has none of its
// rows, and one that cannot hold the new code but has no row of the old: the pair is left out
// there. Raises SchemaRefusal for anything above but merges: rows that already hold a new code are
// counted by the passes' own statements, and put to the operator once they are done
// (decideMerges, history_merge.h), with what `grounds` receives.
// For a run that takes another back, `rowsGiven` is what it gave (see findRowsTakenSince).
// `snapshot` receives what the caller's transaction saw of others as it began.
struct MergeGrounds; // history_merge.h
struct RunSnapshot {
    qint64 transaction = 0;
    bool aloneAtStart = false; // no older transaction was active: none of them can write after it
};
QList<PlannedPass> planRename(db::Channels &channels, const QList<CodePair> &pairs, MergeGrounds *grounds = nullptr,
                              const RowsGiven &rowsGiven = {}, RunSnapshot *snapshot = nullptr);

} // namespace vondal::rename
