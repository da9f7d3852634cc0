/*
 * Decides whether a recorded run can be finished and, if so, gathers its id, sections and pairs
 * into a plan. The checks run in order and the first that fails returns its reason as text, so the
 * caller receives either a plan or a refusal. Nothing is renamed or written here.
 */
#include "finish_plan.h"

#include "history_table.h"
#include "later_runs.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

using rename::JournalRecord;

} // namespace

std::variant<FinishPlan, QString> planFinish(const QList<JournalRecord> &records, const QList<JournalRecord> &attempt)
{
    const QString id = attemptId(attempt);
    // The attempt must hold at least one record, as first() and last() are read unchecked.
    const JournalRecord &first = attempt.first();
    if (!first.undoes.isEmpty())
        return Text::tr("執行 %1 是一次撤回，沒有可完成的資料..!").arg(id);
    if (!endedRenamed(attempt))
        return Text::tr("執行 %1 的結果是「%2」，沒有可完成的更新..!").arg(id, outcomeShown(attempt.last().outcome));
    const QStringList sections = sectionsOf(attempt);
    if (sections.isEmpty())
        return Text::tr("執行 %1 的紀錄沒有記下連線設定的節名，無法完成..!").arg(id);
    if (first.pairs.isEmpty())
        return Text::tr("執行 %1 的紀錄沒有記下它的代號，無法完成..!").arg(id);
    // Finishing a run again is harmless: it moves what is left since.
    const auto finishesThis = [&](const JournalRecord &later) { return later.finishes == id; };
    if (const auto later = laterRenameOf(records, id, sections, codesOf(attempt), finishesThis)) {
        // An undo gets its own wording; another rename is named with the pair that stands in the
        // way.
        if (later->undoesIt)
            return Text::tr("執行 %1 已由執行 %2 撤回，不能完成..!").arg(id, attemptId(later->attempt));
        return Text::tr("執行 %1 之後，執行 %2 又更新了 %3 -> %4，不能完成..!")
            .arg(id, attemptId(later->attempt), later->pair.oldCode, later->pair.newCode);
    }
    FinishPlan plan{id, sections, {}};
    // The pairs keep their direction, old to new, unlike an undo.
    for (const JournalRecord::Pair &pair : first.pairs)
        plan.pairs.append({0, pair.oldCode, pair.newCode});
    return plan;
}

} // namespace vondal::cli
