/*
 * Searches the journal for the first later attempt that stands in the way of a given run. Attempts
 * are judged by their first record for pairs, sections and links to other runs, and by their last
 * for how they ended. One backward pass gathers what was undone since, then a forward pass tests
 * what follows the run.
 */
#include "later_runs.h"

#include "history_table.h"

namespace vondal::cli {
namespace {

bool shareASection(const QStringList &a, const QStringList &b)
{
    for (const QString &section : a)
        if (b.contains(section, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<rename::JournalRecord::Pair> pairHolding(const rename::JournalRecord &first, const QSet<QString> &codes)
{
    for (const rename::JournalRecord::Pair &pair : first.pairs)
        if (codes.contains(pair.oldCode) || codes.contains(pair.newCode))
            return pair;
    return std::nullopt;
}

} // namespace

bool endedRenamed(const QList<rename::JournalRecord> &attempt)
{
    return rename::committedRename(attempt.last().outcome);
}

QStringList sectionsOf(const QList<rename::JournalRecord> &attempt)
{
    const rename::JournalRecord &first = attempt.first();
    // With a run id, the database field holds the members' section names joined by commas.
    if (!first.run.isEmpty())
        return first.database.split(u',', Qt::SkipEmptyParts);
    return first.connection.isEmpty() ? QStringList() : QStringList{first.connection};
}

QSet<QString> codesOf(const QList<rename::JournalRecord> &attempt)
{
    QSet<QString> codes;
    for (const rename::JournalRecord::Pair &pair : attempt.first().pairs)
        codes << pair.oldCode << pair.newCode;
    return codes;
}

std::optional<LaterRename> laterRenameOf(const QList<rename::JournalRecord> &records, const QString &id,
                                         const QStringList &sections, const QSet<QString> &codes,
                                         const std::function<bool(const rename::JournalRecord &first)> &passBy)
{
    const QList<QList<rename::JournalRecord>> all = attempts(records);
    // A later run that was itself taken back left the codes as they were before it: it, its
    // undo and what finished it are passed by. Undos are looked at newest first, so that an undo
    // that was taken back in turn passes nothing by.
    QSet<QString> takenBack;
    // Say B undoes A and C undoes B: C is met first and marks B and C, so B is skipped here and A
    // still counts as renamed. An undo of the run asked about marks nothing, so the loop below can
    // report it.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const QString undone = all[i].first().undoes;
        if (!undone.isEmpty() && undone != id && endedRenamed(all[i]) && !takenBack.contains(attemptId(all[i])))
            takenBack << undone << attemptId(all[i]);
    }
    // Stays false when no attempt has this id, and the result is then empty.
    bool after = false;
    for (const QList<rename::JournalRecord> &later : all) {
        const rename::JournalRecord &first = later.first();
        if (attemptId(later) == id) {
            after = true;
            continue;
        }
        if (!after || !endedRenamed(later) || !shareASection(sectionsOf(later), sections) || passBy(first) ||
            takenBack.contains(attemptId(later)) || takenBack.contains(first.finishes))
            continue;
        // Tested before the codes, so an undo is reported as one even though its pairs hold the
        // same codes; value(0) gives a default pair if there are none.
        if (first.undoes == id)
            return LaterRename{later, first.pairs.value(0), true};
        if (const auto pair = pairHolding(first, codes))
            return LaterRename{later, *pair, false};
    }
    return std::nullopt;
}

} // namespace vondal::cli
