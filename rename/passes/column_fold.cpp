#include "column_fold.h"

#include "rename/plan/table_discovery.h"
#include "rename/sql/rename_statement.h"

#include <QHash>
#include <QSet>

namespace vondal::rename {

ColumnFold foldColumns(const QList<PlannedPass> &passes, const MergeGrounds &grounds)
{
    ColumnFold fold;
    // Leaves the map empty, not filled with -1, so its size must be checked before a lookup.
    if (passes.size() != 2 || passes[0].column != CodeColumn::EmployeeId || passes[1].column != CodeColumn::ChangedBy)
        return fold;
    fold.along.fill(-1, passes[0].tables.size());
    QSet<QByteArray> keyed; // tables whose CHG_USER a key refers from or to
    for (const KeyOnCode &key : grounds.keys) {
        if (key.referringColumn == fold.alongColumn)
            keyed.insert(unpaddedCatalogName(key.referring));
        if (key.referredColumn == QLatin1String(fold.alongColumn))
            keyed.insert(unpaddedCatalogName(key.referred));
    }
    QHash<QByteArray, qsizetype> second;
    for (qsizetype t = 0; t < passes[1].tables.size(); ++t)
        second.insert(passes[1].tables[t].table, t);
    for (qsizetype t = 0; t < passes[0].tables.size(); ++t) {
        const PlannedTable &first = passes[0].tables[t];
        const qsizetype s = second.value(first.table, -1);
        // The missing table is tested first, since -1 cannot index the second pass's counts.
        if (s < 0 || !grounds.counted[0][t] || !grounds.counted[1][s])
            continue;
        const PlannedTable &other = passes[1].tables[s];
        // With pair 3 alone in both passes a table folds; with 3 in one and 4 in the other it does
        // not.
        if (first.pairs.size() == 1 && other.pairs == first.pairs && other.type == first.type &&
            first.triggers.isEmpty() && other.triggers.isEmpty() && !keyed.contains(unpaddedCatalogName(first.table)))
            fold.along[t] = s;
    }
    return fold;
}

void keepAlong(CarriedRows *alongFound, const ColumnFold *fold, qsizetype position,
               const std::optional<AlongRows> &along)
{
    // The list must already have the second pass's length: assigning by index does not grow it.
    if (along && fold && alongFound)
        (*alongFound)[fold->along[position]] = along;
}

void addCarried(PassRows &found, const CarriedRows *carried)
{
    if (!carried)
        return;
    for (qsizetype t = 0; t < carried->size() && t < found.rows.size(); ++t)
        if (const std::optional<AlongRows> &along = (*carried)[t])
            found.add(t, along->rows, along->newCodeByPair);
}

} // namespace vondal::rename
