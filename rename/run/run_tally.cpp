#include "run_tally.h"

#include "rename/plan/table_discovery.h"

namespace vondal::rename {

void RunTally::databaseBegun(const QString &name)
{
    database_ = name;
    next_.databaseBegun(name);
}

void RunTally::tableBegun(const QString &column, int index, int count, const QByteArray &table)
{
    changeOf(column, table); // in the order the tables begin, whatever comes after
    next_.tableBegun(column, index, count, table);
}

void RunTally::tableTriggers(const QString &column, const QByteArray &table, const QStringList &names)
{
    changeOf(column, table).triggers = names;
    next_.tableTriggers(column, table, names);
}

void RunTally::tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons)
{
    changeOf(column, table).leftOut = reasons;
    next_.tableLeftOut(column, table, reasons);
}

void RunTally::tableRenamed(const QString &column, const QByteArray &table, quint64 rows)
{
    changeOf(column, table).rows = rows;
    next_.tableRenamed(column, table, rows);
}

AllowMerge RunTally::asking(const AllowMerge &allow)
{
    return [this, allow](const QList<HistoryMerge> &merges) {
        const bool allowed = allow && allow(merges);
        // Asked again with more rows (others wrote some meanwhile): the latest answer holds for
        // the database.
        const QString database = merges.isEmpty() ? QString() : merges.first().database;
        merged_.removeIf([&](const MergeMade &kept) { return kept.database == database; });
        mergeAllowed_ = !merged_.isEmpty();
        if (allowed) {
            mergeAllowed_ = true;
            for (const HistoryMerge &merge : merges)
                merged_.append({merge.database, merge.column, readableCatalogName(merge.table), merge.oldCode,
                                merge.newCode, merge.rows});
        }
        return allowed;
    };
}

RunEnd RunTally::told(RunEnd end) const
{
    end.changes = changes_;
    end.mergeAllowed = mergeAllowed_;
    end.merged = merged_;
    return end;
}

// The members of a run over several databases report in turns, so a table's reports are
// gathered under its database, column and name.
TableChange &RunTally::changeOf(const QString &column, const QByteArray &table)
{
    const QString name = readableCatalogName(table);
    for (qsizetype i = changes_.size() - 1; i >= 0; --i)
        if (changes_[i].database == database_ && changes_[i].column == column && changes_[i].table == name)
            return changes_[i];
    changes_.append({database_, column, name, 0, {}, {}});
    return changes_.last();
}

} // namespace vondal::rename
