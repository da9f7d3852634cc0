#include "merge_question.h"

#include "rename/plan/history_merge.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace vondal::rename {
namespace {

// Whether the merges are within those already allowed: each the same table's column, pair and
// kind, with no more rows than the operator was told of.
bool withinAllowed(const QList<HistoryMerge> &merges, const QList<HistoryMerge> &allowed)
{
    return std::all_of(merges.begin(), merges.end(), [&](const HistoryMerge &merge) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const HistoryMerge &yes) {
            return yes.database == merge.database && yes.table == merge.table && yes.column == merge.column &&
                   yes.oldCode == merge.oldCode && yes.newCode == merge.newCode && yes.kind == merge.kind &&
                   merge.rows <= yes.rows;
        });
    });
}

} // namespace

RunEnd withMergesDecided(const AllowMerge &ask, bool askWaits, const std::function<RunEnd(const AllowMerge &)> &attempt)
{
    if (!ask || !askWaits)
        return attempt(ask);
    QList<HistoryMerge> allowed;
    std::mutex mutex; // a run over several databases asks from each member's thread
    std::optional<QList<HistoryMerge>> toAsk;
    const AllowMerge inside = [&](const QList<HistoryMerge> &merges) {
        const std::lock_guard lock(mutex);
        if (withinAllowed(merges, allowed))
            return true;
        if (!toAsk)
            toAsk.emplace();
        *toAsk += merges;
        return false; // declined for now: the run rolls back before anybody is asked
    };
    for (;;) {
        toAsk.reset();
        const RunEnd end = attempt(inside);
        // Only a run that rolled back for the question asks it: any other end stands as it is.
        if (!toAsk || !end.mergeDeclined || !ask(*toAsk))
            return end;
        allowed += *toAsk;
    }
}

} // namespace vondal::rename
