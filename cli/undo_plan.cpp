/*
 * Decides from the journal whether a run can be taken back, and prepares what the undo needs.
 * planUndo tries its refusals one after another and returns the first that applies as a text; only
 * a run that passes them all yields an UndoPlan. triggerLines and rowsGivenBy then work from that
 * plan alone, without the journal.
 */
#include "undo_plan.h"

#include "history_table.h"
#include "later_runs.h"

#include <QCoreApplication>
#include <QSet>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

using rename::JournalRecord;

QString place(const QString &database, const QString &table, const QString &column)
{
    return (database.isEmpty() ? QString() : database + u' ') + table + u'.' + column;
}

} // namespace

std::variant<UndoPlan, QString> planUndo(const QList<JournalRecord> &records, const QList<JournalRecord> &attempt)
{
    const QString id = attemptId(attempt);
    const JournalRecord &first = attempt.first();
    if (!first.undoes.isEmpty())
        return Text::tr("執行 %1 是一次撤回，不能再撤回；請改為再更新一次..!").arg(id);
    if (!endedRenamed(attempt))
        return Text::tr("執行 %1 的結果是「%2」，沒有可撤回的更新..!").arg(id, outcomeShown(attempt.last().outcome));
    const QStringList sections = sectionsOf(attempt);
    if (sections.isEmpty())
        return Text::tr("執行 %1 的紀錄沒有記下連線設定的節名，無法撤回..!").arg(id);
    if (first.pairs.isEmpty())
        return Text::tr("執行 %1 的紀錄沒有記下它的代號，無法撤回..!").arg(id);
    // Rows joined by a merge read as one person's since: moved back, the other's would go too.
    QStringList merged;
    for (const JournalRecord &record : attempt)
        for (const JournalRecord::Merge &merge : record.merged)
            merged << Text::tr("%1 有 %2 筆原本使用 %3 的資料併入了 %4")
                          .arg(place(merge.database, merge.table, merge.column))
                          .arg(merge.rows)
                          .arg(merge.newCode, merge.oldCode);
    // Refused only after all records were read, so the text lists every merge and not just the
    // first.
    if (!merged.isEmpty())
        return (QStringList{Text::tr("執行 %1 合併了資料，撤回會把合併進來的資料一併改走，不能撤回：").arg(id)} +
                merged)
            .join(u'\n');
    // A finish of this run moved its own codes the same way: the undo moves those rows back too.
    const auto finishesThis = [&](const JournalRecord &later) { return later.finishes == id; };
    // A later run matters in two ways: it took this one back already, or it renamed one of the
    // codes again. The two get different texts.
    if (const auto later = laterRenameOf(records, id, sections, codesOf(attempt), finishesThis)) {
        if (later->undoesIt)
            return Text::tr("執行 %1 已由執行 %2 撤回..!").arg(id, attemptId(later->attempt));
        return Text::tr("執行 %1 之後，執行 %2 又更新了 %3 -> %4，不能撤回..!")
            .arg(id, attemptId(later->attempt), later->pair.oldCode, later->pair.newCode);
    }
    UndoPlan plan{id, sections, {}, attemptChanges(attempt)};
    // Each pair is turned round: a run of A01 -> B02 is undone by B02 -> A01.
    for (const JournalRecord::Pair &pair : first.pairs)
        plan.pairs.append({0, pair.newCode, pair.oldCode});
    return plan;
}

QStringList triggerLines(const UndoPlan &plan)
{
    QStringList lines;
    // One line for each change, so a table with two changed columns can appear twice. A change of
    // no rows is passed over, even if it lists triggers.
    for (const JournalRecord::Change &change : plan.originalChanges)
        if (!change.triggers.isEmpty() && change.rows > 0)
            lines << Text::tr("原更新在 %1 引發了觸發程序 %2；它們寫入的資料不會還原..!")
                         .arg(place(change.database, change.table, change.column),
                              change.triggers.join(QStringLiteral(", ")));
    return lines;
}

rename::RowsGiven rowsGivenBy(const UndoPlan &plan)
{
    const bool chain = plan.sections.size() > 1;
    // The function returned holds its own copy of the changes, so it may outlive the plan. In a
    // chain the database must match the section, without regard to case; with one section it is
    // not compared. Matching changes are summed, so 3 and 4 rows give 7, and a column the run
    // never changed gives 0.
    return
        [changes = plan.originalChanges, chain](const QString &section, const QString &column, const QString &table) {
            quint64 rows = 0;
            for (const JournalRecord::Change &change : changes)
                if ((!chain || change.database.compare(section, Qt::CaseInsensitive) == 0) && change.column == column &&
                    change.table == table)
                    rows += change.rows;
            return rows;
        };
}

} // namespace vondal::cli
