/*
 * Counts the rows a rename would merge and has the operator accept or decline them. The tables are
 * split in two by countedByPasses: those whose counts the renaming statements bring back
 * themselves, and those that mergeGroundsBefore counts before any pass runs. After the passes
 * decideMerges joins both halves and asks once; mergesGrownSince later counts again against what
 * was allowed. Flags and found rows are matched by pass and table position alone, so every step
 * must be given the same passes in the same order.
 */
#include "history_merge.h"

#include "db/transaction_scope.h"
#include "rename/sql/rename_statement.h"
#include "row_counts.h"
#include "table_discovery.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace vondal::rename {
namespace {

// Limits the lines of the message only: the list of merges handed to the operator's callback stays
// whole.
constexpr qsizetype kLinesShown = 8;

// What one entry of the first count was asked for. The table pointer points into the caller's
// passes, which must stay unchanged while it is in use.
struct Counted {
    const PlannedTable *table;
    QString column;
    QList<qsizetype> pairs;
};

// The pairs whose new code's rows in a table are a merge: where the column makes a pair's two
// codes one, its new code's rows are its own. A column left out for the old code still gives the
// new code's rows to the employee.
QList<qsizetype> mergingPairs(const PlannedTable &table, const CodeEqualities &equalities)
{
    // With pairs 0 and 1 renamed, pair 2 left out for its old code, and pair 1's codes equal in
    // this column type, the result is 0 and 2.
    QList<qsizetype> merging;
    for (qsizetype pair : table.pairs + table.newCodeOnly)
        if (!equalities.oldIsNew.contains({table.type, pair}))
            merging << pair;
    return merging;
}

// The database stays empty and the kind keeps its default, NewCodeHeld; findRowsTakenSince fills
// its own entries because they need the other kind.
HistoryMerge mergeOf(const CodePair &pair, const QString &column, const QByteArray &table, quint64 rows)
{
    return {{}, pair.line, pair.oldCode, pair.newCode, column, table, rows};
}

// The tables' order in the passes, for merges found in two ways to be said in the order of the run.
void sortAsThePasses(QList<HistoryMerge> &merges, const QList<PlannedPass> &passes)
{
    // Keyed by the same column name and catalog table name that a merge carries, so that each
    // merge finds its place by lookup.
    QHash<std::pair<QString, QByteArray>, qsizetype> order;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables)
            order.insert({columnName(pass.column), table.table}, order.size());
    // The sort has to be stable: several merges of one table compare as equal, and must keep the
    // order of their pairs, with rows taken since after rows already held.
    std::stable_sort(merges.begin(), merges.end(), [&](const HistoryMerge &a, const HistoryMerge &b) {
        return order.value({a.column, a.table}) < order.value({b.column, b.table});
    });
}

} // namespace

CountedByPasses countedByPasses(const QList<PlannedPass> &passes, const QList<KeyOnCode> &keys)
{
    // Columns a key's action writes when the code it refers to changes.
    QSet<ColumnOfTable> written;
    // Only these two rules can put another code into the referring column. SET NULL leaves no code
    // there, and a column that is no code column is not renamed by a pass.
    for (const KeyOnCode &key : keys)
        if ((key.updateRule == QLatin1String("CASCADE") || key.updateRule == QLatin1String("SET DEFAULT")) &&
            isCodeColumn(key.referringColumn))
            written.insert({unpaddedCatalogName(key.referring), QString::fromLatin1(key.referringColumn)});
    CountedByPasses counted;
    // Once set it stays set through all later tables and passes. With tables A, B and C in that
    // order and a trigger on B, only A can still be counted by its own statement.
    bool triggered = false; // a trigger has fired by then, and may have written anything
    for (const PlannedPass &pass : passes) {
        QList<bool> ofPass;
        for (const PlannedTable &table : pass.tables) {
            // Updated before the flag is used, so a table's own trigger already rules that table
            // out. A table with no pair to rename does not fire its triggers here.
            triggered = triggered || (!table.pairs.isEmpty() && !table.triggers.isEmpty());
            // One entry is added per table, true or false, because readers index the result by
            // position.
            ofPass << (!triggered && !table.pairs.isEmpty() && table.newCodeOnly.isEmpty() &&
                       !written.contains({unpaddedCatalogName(table.table), columnName(pass.column)}));
        }
        counted << ofPass;
    }
    return counted;
}

QList<HistoryMerge> findHistoryMerges(db::Channels &channels, const QList<PlannedPass> &passes,
                                      const QList<CodePair> &pairs, const CodeEqualities &equalities,
                                      const CountedByPasses *skipped)
{
    // This list and the next grow together: entry i of one describes entry i of the other, and
    // totals[i] below answers both.
    QList<Counted> counted;
    QList<CodesInColumn> columns;
    for (qsizetype p = 0; p < passes.size(); ++p)
        for (qsizetype t = 0; t < passes[p].tables.size(); ++t) {
            if (skipped && (*skipped)[p][t])
                continue;
            const PlannedPass &pass = passes[p];
            const PlannedTable &table = pass.tables[t];
            Counted entry{&table, columnName(pass.column), mergingPairs(table, equalities)};
            // Every pair here may have codes the column compares as one; there is then no new code
            // to ask about.
            if (entry.pairs.isEmpty())
                continue;
            QStringList codes;
            for (qsizetype pair : entry.pairs)
                codes << pairs[pair].newCode;
            counted.append(entry);
            columns.append({table.table, entry.column.toLatin1(), table.type, codes});
        }
    const QList<quint64> totals = countRowsHolding(channels, columns);
    // Only the tables that hold any are asked again, a count per pair.
    QList<HistoryMerge> merges;
    // Grows in step with merges. With three pairs in each of two tables and totals of 0 and 5, the
    // second request asks three counts instead of six.
    QList<CodesInColumn> perPair;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        if (totals[i] == 0)
            continue;
        for (qsizetype pair : counted[i].pairs) {
            const CodePair &codes = pairs[pair];
            merges.append(mergeOf(codes, counted[i].column, counted[i].table->table, 0));
            perPair.append({columns[i].table, columns[i].column, columns[i].type, {codes.newCode}});
        }
    }
    const QList<quint64> rows = countRowsHolding(channels, perPair);
    for (qsizetype i = 0; i < merges.size(); ++i)
        merges[i].rows = rows[i];
    // Zero counts may go only now, after the counts were assigned by position; removing an entry
    // earlier would shift the rest onto other pairs' rows.
    merges.removeIf([](const HistoryMerge &merge) { return merge.rows == 0; });
    return merges;
}

QList<HistoryMerge> mergesFoundByPasses(const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                                        const CodeEqualities &equalities, const CountedByPasses &counted,
                                        const QList<PassRows> &found)
{
    QList<HistoryMerge> merges;
    for (qsizetype p = 0; p < passes.size(); ++p)
        for (qsizetype t = 0; t < passes[p].tables.size(); ++t) {
            if (!counted[p][t])
                continue;
            const PlannedTable &table = passes[p].tables[t];
            // Holds entries only for pairs with rows, so a missing pair reads as 0 and gives no
            // merge. The pairs are still filtered, since where both codes are one the count is of
            // the pair's own rows.
            const QMap<qsizetype, quint64> &byPair = found[p].newCodeByPair[t];
            for (qsizetype pair : mergingPairs(table, equalities))
                if (const quint64 rows = byPair.value(pair); rows > 0)
                    merges.append(mergeOf(pairs[pair], columnName(passes[p].column), table.table, rows));
        }
    return merges;
}

QList<HistoryMerge> findRowsTakenSince(db::Channels &channels, const QList<PlannedPass> &passes,
                                       const QList<CodePair> &pairs, const RowsGiven &rowsGiven,
                                       const QList<KeyOnCode> &keys, const CountedByPasses &counted,
                                       const QList<PassRows> *found)
{
    const QSet<ColumnOfTable> following = columnsFollowingKeys(keys);
    QList<HistoryMerge> taken;
    QList<CodesInColumn> columns;
    QList<quint64> rows;
    for (qsizetype p = 0; p < passes.size(); ++p)
        for (qsizetype t = 0; t < passes[p].tables.size(); ++t) {
            const PlannedTable &table = passes[p].tables[t];
            const QString column = columnName(passes[p].column);
            // The last test picks one half of the tables: without found, those the passes do not
            // count; with it, those they do. The two calls together therefore take no table twice.
            if (table.pairs.isEmpty() || following.contains({unpaddedCatalogName(table.table), column}) ||
                counted[p][t] != (found != nullptr))
                continue;
            const CodePair &first = pairs[table.pairs.first()];
            // One entry stands for the whole table, under its first pair's codes, because the rows
            // are counted over all its pairs together.
            taken.append(
                {{}, first.line, first.oldCode, first.newCode, column, table.table, 0, HistoryMerge::Kind::TakenSince});
            // Rows must gain one value per entry of taken, either here or from the single request
            // after the loop.
            if (found) {
                rows << (*found)[p].rows[t];
                continue;
            }
            QStringList codes;
            for (qsizetype pair : table.pairs)
                codes << pairs[pair].oldCode;
            columns.append({table.table, column.toLatin1(), table.type, codes});
        }
    if (!found)
        rows = countRowsHolding(channels, columns);
    const QString section = channels.connection.connectionName();
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const quint64 given = rowsGiven(section, taken[i].column, readableCatalogName(taken[i].table));
        // The counts are unsigned, so the comparison comes first: 12 rows with 9 given leaves 3,
        // while 5 rows with 7 given must become 0 and not wrap to a huge number.
        taken[i].rows = rows[i] > given ? rows[i] - given : 0;
    }
    taken.removeIf([](const HistoryMerge &merge) { return merge.rows == 0; });
    return taken;
}

MergeGrounds mergeGroundsBefore(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                                const CodeEqualities &equalities, const QList<KeyOnCode> &keys,
                                const RowsGiven &rowsGiven)
{
    // The counted flags are set here because the next line already passes them on as the tables to
    // skip.
    MergeGrounds grounds{equalities, keys, countedByPasses(passes, keys), {}};
    grounds.countedBefore = findHistoryMerges(channels, passes, pairs, equalities, &grounds.counted);
    if (rowsGiven)
        grounds.countedBefore += findRowsTakenSince(channels, passes, pairs, rowsGiven, keys, grounds.counted, nullptr);
    return grounds;
}

AllowedMerges decideMerges(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                           const MergeGrounds &grounds, const QList<PassRows> &found, const AllowMerge &allowMerge,
                           const RowsGiven &rowsGiven)
{
    QList<HistoryMerge> merges =
        grounds.countedBefore + mergesFoundByPasses(passes, pairs, grounds.equalities, grounds.counted, found);
    // Passing found selects the tables that mergeGroundsBefore left to the passes.
    if (rowsGiven)
        merges += findRowsTakenSince(channels, passes, pairs, rowsGiven, grounds.keys, grounds.counted, &found);
    sortAsThePasses(merges, passes);
    // With no merges neither throw is reached and nobody is asked. Both exceptions leave before
    // anything is returned, so a returned list is either empty or accepted.
    if (!merges.isEmpty() && !allowMerge)
        throw SchemaRefusal(refusalText(historyMergeLines(merges))); // already counted to eight
    if (!merges.isEmpty() && !allowMerge(merges))
        throw MergeDeclined(refusalText(historyMergeLines(merges)));
    return {merges, grounds.equalities};
}

QStringList historyMergeLines(const QList<HistoryMerge> &merges)
{
    QStringList lines;
    for (const HistoryMerge &merge : merges.mid(0, kLinesShown)) {
        // The two texts take the codes in opposite order: rows taken since are named by the old
        // code they hold now, held rows by the new one.
        QString line = merge.kind == HistoryMerge::Kind::TakenSince
                           ? QCoreApplication::translate(
                                 "rename", "%1.%2 有 %3 筆資料是原更新之後才使用 %4 的，撤回會把它們也改成 %5..!")
                                 .arg(readableCatalogName(merge.table), merge.column)
                                 .arg(merge.rows)
                                 .arg(merge.oldCode, merge.newCode)
                           : QCoreApplication::translate(
                                 "rename", "%1.%2 已有 %3 筆資料使用新員工代號 %4，會與原員工代號 %5 的資料合併..!")
                                 .arg(readableCatalogName(merge.table), merge.column)
                                 .arg(merge.rows)
                                 .arg(merge.newCode, merge.oldCode);
        // Zero means the pair came from no batch line. The database goes in front of this prefix,
        // so it is the outermost.
        if (merge.line > 0)
            line = QCoreApplication::translate("rename", "第 %1 行：%2").arg(merge.line).arg(line);
        if (!merge.database.isEmpty())
            line = merge.database + QStringLiteral(": ") + line;
        lines << line;
    }
    // Eleven merges give eight lines and a ninth that says three more.
    if (merges.size() > kLinesShown)
        lines << QCoreApplication::translate("rename", "另有 %1 個欄位也是如此..!").arg(merges.size() - kLinesShown);
    return lines;
}

// The list must not be empty, since the first merge supplies the codes. The row total also covers
// merges beyond the lines shown.
QString historyMergeQuestion(const QList<HistoryMerge> &merges)
{
    quint64 rows = 0;
    for (const HistoryMerge &merge : merges)
        rows += merge.rows;
    const HistoryMerge &first = merges.first();
    return QCoreApplication::translate("rename", "新員工代號 %1 已有 %2 筆資料（可能屬於以前用過這個代號的員工）。"
                                                 "更新後，這些資料會與原員工代號 %3 的資料合併，再也分不開：")
               .arg(first.newCode)
               .arg(rows)
               .arg(first.oldCode) +
           u'\n' + historyMergeLines(merges).join(u'\n') + u'\n' +
           QCoreApplication::translate("rename", "確定要合併嗎？");
}

QList<HistoryMerge> mergesGrownSince(db::Channels &channels, const QList<PlannedPass> &passes,
                                     const QList<CodePair> &pairs, const AllowedMerges &allowed)
{
    const auto held = [](const HistoryMerge &merge) { return merge.kind == HistoryMerge::Kind::NewCodeHeld; };
    if (std::none_of(allowed.merges.begin(), allowed.merges.end(), held))
        return {};
    QList<HistoryMerge> now;
    {
        // The block ends this scope as soon as the count is done, so that nothing after it runs
        // under it.
        const db::LatestCommitted latest(channels.connection);
        // No table is skipped this time, because no pass will run again to supply the counts. The
        // equalities found earlier are reused, not asked for again.
        now = findHistoryMerges(channels, passes, pairs, allowed.equalities);
    }
    const auto sameRows = [](const HistoryMerge &a, const HistoryMerge &b) {
        return a.oldCode == b.oldCode && a.newCode == b.newCode && a.column == b.column && a.table == b.table;
    };
    const bool grown = std::any_of(now.begin(), now.end(), [&](const HistoryMerge &found) {
        const auto asked = std::find_if(allowed.merges.begin(), allowed.merges.end(),
                                        [&](const HistoryMerge &merge) { return sameRows(merge, found); });
        // A merge nobody was asked about counts as grown, whatever its size. With 4 rows allowed,
        // 6 now is growth, while 4 or 3 is not.
        return asked == allowed.merges.end() || found.rows > asked->rows;
    });
    return grown ? now : QList<HistoryMerge>();
}

} // namespace vondal::rename
