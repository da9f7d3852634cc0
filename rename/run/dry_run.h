// What a rename would change, without changing anything: the same checks, then, in a read-only
// transaction, the rows holding the old code in each table and column the rename would touch,
// in the order it would touch them, with the UPDATE triggers each would set off and the pairs
// each would leave out.
#pragma once

#include "db/channels.h"
#include "rename/passes/column_fold.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"
#include "rename/sql/code_list.h"
#include "rename/sql/pass_block.h"

#include <stop_token>

namespace vondal::rename {

struct RowsToRename {
    QString column;
    QByteArray table; // as the catalog holds it
    qint64 rows = 0;
    QStringList triggers; // "NAME (before)", as the rename's record keeps them
    QStringList leftOut;  // why pairs would be left out here
};

// A failed check raises Refusal (refusal.h), as the rename's own checks of one pair would;
// whatever the rename's plan would refuse raises SchemaRefusal, as the rename would; a database
// error is raised as DbError. The front end turns them into an end with endOf (outcome.h). Rows
// already holding a new code, and rows beyond `rowsGiven`, are put to `allowMerge`, as the rename
// would (none: refused).
QList<RowsToRename> countRowsToRename(db::Channels &channels, const CodePair &pair, const AllowMerge &allowMerge = {},
                                      const RowsGiven &rowsGiven = {});
// The same for many pairs at once, already checked: rows holding any of their old codes.
QList<RowsToRename> countRowsToRename(db::Channels &channels, const QList<CodePair> &pairs,
                                      const AllowMerge &allowMerge = {}, const RowsGiven &rowsGiven = {});
// The rows of each of the pass's tables that hold a pair's old code (the table's own pairs), and
// with BlockWork::Forecast those that hold a new code, in the same read of the table; a block of
// tables per request, in the caller's transaction (`limits` as blockListLimits gives them for
// `work`); `stop` is asked before each block. `progress`, when given, hears how long the server
// has been at a table. With a Forecast's `fold`, its reads along put what they found of the other
// column into `alongFound`; with `carried`, the tables read along already are counted from it.
struct PassRows; // history_merge.h
PassRows countPassRows(db::Channels &channels, const PlannedPass &pass, const QList<CodePair> &pairs,
                       CodeListLimits limits, BlockWork work, const std::stop_token &stop = {},
                       Progress *progress = nullptr, const ColumnFold *fold = nullptr,
                       CarriedRows *alongFound = nullptr, const CarriedRows *carried = nullptr);

// What finishing a run's pairs would move, after the finish's own checks.
QList<RowsToRename> countRowsToFinish(db::Channels &channels, const QList<CodePair> &pairs);

} // namespace vondal::rename
