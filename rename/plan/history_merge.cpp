#include "history_merge.h"

#include "db/transaction_scope.h"
#include "row_counts.h"
#include "table_discovery.h"

#include <QCoreApplication>

#include <algorithm>

namespace vondal::rename {
namespace {

constexpr qsizetype kLinesShown = 8;

struct Counted {
    const PlannedTable *table;
    QString column;
    QList<qsizetype> pairs;
};

} // namespace

QList<HistoryMerge> findHistoryMerges(db::Channels &channels, const QList<PlannedPass> &passes,
                                      const QList<CodePair> &pairs, const CodeEqualities &equalities)
{
    QList<Counted> counted;
    QList<CodesInColumn> columns;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables) {
            Counted entry{&table, columnName(pass.column), {}};
            QStringList codes;
            // Where the column makes a pair's two codes one, its new code's rows are its own. A
            // column left out for the old code still gives the new code's rows to the employee.
            for (qsizetype pair : table.pairs + table.newCodeOnly)
                if (!equalities.oldIsNew.contains({table.type, pair})) {
                    entry.pairs << pair;
                    codes << pairs[pair].newCode;
                }
            if (codes.isEmpty())
                continue;
            counted.append(entry);
            columns.append({table.table, entry.column.toLatin1(), table.type, codes});
        }
    const QList<quint64> totals = countRowsHolding(channels, columns);
    // Only the tables that hold any are asked again, a count per pair.
    QList<HistoryMerge> merges;
    QList<CodesInColumn> perPair;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        if (totals[i] == 0)
            continue;
        for (qsizetype pair : counted[i].pairs) {
            const CodePair &codes = pairs[pair];
            merges.append(
                {{}, codes.line, codes.oldCode, codes.newCode, counted[i].column, counted[i].table->table, 0});
            perPair.append({columns[i].table, columns[i].column, columns[i].type, {codes.newCode}});
        }
    }
    const QList<quint64> rows = countRowsHolding(channels, perPair);
    for (qsizetype i = 0; i < merges.size(); ++i)
        merges[i].rows = rows[i];
    merges.removeIf([](const HistoryMerge &merge) { return merge.rows == 0; });
    return merges;
}

QList<HistoryMerge> findRowsTakenSince(db::Channels &channels, const QList<PlannedPass> &passes,
                                       const QList<CodePair> &pairs, const RowsGiven &rowsGiven,
                                       const QList<KeyOnCode> &keys)
{
    const QSet<ColumnOfTable> following = columnsFollowingKeys(keys);
    QList<HistoryMerge> found;
    QList<CodesInColumn> columns;
    for (const PlannedPass &pass : passes)
        for (const PlannedTable &table : pass.tables) {
            const QString column = columnName(pass.column);
            if (table.pairs.isEmpty() || following.contains({unpaddedCatalogName(table.table), column}))
                continue;
            QStringList codes;
            for (qsizetype pair : table.pairs)
                codes << pairs[pair].oldCode;
            const CodePair &first = pairs[table.pairs.first()];
            found.append(
                {{}, first.line, first.oldCode, first.newCode, column, table.table, 0, HistoryMerge::Kind::TakenSince});
            columns.append({table.table, column.toLatin1(), table.type, codes});
        }
    const QList<quint64> rows = countRowsHolding(channels, columns);
    const QString section = channels.connection.connectionName();
    for (qsizetype i = 0; i < found.size(); ++i) {
        const quint64 given = rowsGiven(section, found[i].column, readableCatalogName(found[i].table));
        found[i].rows = rows[i] > given ? rows[i] - given : 0;
    }
    found.removeIf([](const HistoryMerge &merge) { return merge.rows == 0; });
    return found;
}

QStringList historyMergeLines(const QList<HistoryMerge> &merges)
{
    QStringList lines;
    for (const HistoryMerge &merge : merges.mid(0, kLinesShown)) {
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
        if (merge.line > 0)
            line = QCoreApplication::translate("rename", "第 %1 行：%2").arg(merge.line).arg(line);
        if (!merge.database.isEmpty())
            line = merge.database + QStringLiteral(": ") + line;
        lines << line;
    }
    if (merges.size() > kLinesShown)
        lines << QCoreApplication::translate("rename", "另有 %1 個欄位也是如此..!").arg(merges.size() - kLinesShown);
    return lines;
}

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
        const db::LatestCommitted latest(channels.connection);
        now = findHistoryMerges(channels, passes, pairs, allowed.equalities);
    }
    const auto sameRows = [](const HistoryMerge &a, const HistoryMerge &b) {
        return a.oldCode == b.oldCode && a.newCode == b.newCode && a.column == b.column && a.table == b.table;
    };
    const bool grown = std::any_of(now.begin(), now.end(), [&](const HistoryMerge &found) {
        const auto asked = std::find_if(allowed.merges.begin(), allowed.merges.end(),
                                        [&](const HistoryMerge &merge) { return sameRows(merge, found); });
        return asked == allowed.merges.end() || found.rows > asked->rows;
    });
    return grown ? now : QList<HistoryMerge>();
}

} // namespace vondal::rename
