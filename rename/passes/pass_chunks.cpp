#include "pass_chunks.h"

namespace vondal::rename {

PassCursor nextChunk(const PlannedPass &pass, PassCursor at, qsizetype most, BlockWork work, CodeListLimits limits,
                     QList<BlockTable> &chunk, const ColumnFold *fold, const CarriedRows *carried)
{
    chunk.clear();
    const QByteArray column = columnName(pass.column).toLatin1();
    const auto readAlready = [&](qsizetype t) -> const AlongRows * {
        return carried && t < carried->size() && (*carried)[t] ? &*(*carried)[t] : nullptr;
    };
    // What a table's statements are cut by: its pairs, or the keys of a table read already.
    const auto units = [&](qsizetype t) {
        const AlongRows *along = readAlready(t);
        return along ? along->keys.size() / kKeyBytes : pass.tables[t].pairs.size();
    };
    BlockBudget budget(work, limits);
    while (at.table < pass.tables.size() && chunk.size() < most) {
        const PlannedTable &planned = pass.tables[at.table];
        if (at.pair >= units(at.table)) {
            at = {at.table + 1, 0};
            continue;
        }
        BlockTable statement{at.table, planned.table, column, planned.type,
                             planned.pairs.mid(at.pair, limits.rowsPerList)};
        qsizetype taken = statement.pairs.size();
        if (const AlongRows *along = readAlready(at.table)) {
            statement.pairs = planned.pairs;
            statement.keys = along->keys.mid(at.pair * kKeyBytes, kKeysPerStatement * kKeyBytes);
            taken = statement.keys->size() / kKeyBytes;
        } else if (fold && at.table < fold->along.size() && fold->along[at.table] >= 0) {
            statement.alongColumn = fold->alongColumn;
        }
        if (!budget.take(statement))
            break;
        chunk << statement;
        at.pair += taken;
    }
    // A table whose statements are all in chunks is passed: the next chunk starts at the next table.
    while (at.table < pass.tables.size() && at.pair >= units(at.table) && (at.pair > 0 || units(at.table) == 0))
        at = {at.table + 1, 0};
    return at;
}

} // namespace vondal::rename
