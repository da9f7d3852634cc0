// A pass cut into chunks, each as many of its tables' statements as one block takes.
#pragma once

#include "column_fold.h"
#include "rename/plan/rename_plan.h"
#include "rename/sql/pass_block.h"

#include <QList>

namespace vondal::rename {

// Where a pass's chunking stands: at a table, and at a pair of its.
struct PassCursor {
    qsizetype table = 0;
    qsizetype pair = 0;
};

// The next chunk of a pass from `at`: up to `most` statements, as many as one request takes;
// tables without pairs are passed over. Returns where the chunk ends. With `fold`, the first
// pass's tables it names read the other column along; with `carried`, the second pass's tables
// read along already take statements for their keys alone (none without keys).
PassCursor nextChunk(const PlannedPass &pass, PassCursor at, qsizetype most, BlockWork work, CodeListLimits limits,
                     QList<BlockTable> &chunk, const ColumnFold *fold = nullptr, const CarriedRows *carried = nullptr);

} // namespace vondal::rename
