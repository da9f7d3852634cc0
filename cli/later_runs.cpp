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
    const QString &outcome = attempt.last().outcome;
    return outcome == QLatin1String("renamed") || outcome == QLatin1String("recovered: committed");
}

QStringList sectionsOf(const QList<rename::JournalRecord> &attempt)
{
    const rename::JournalRecord &first = attempt.first();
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
    bool after = false;
    for (const QList<rename::JournalRecord> &later : attempts(records)) {
        if (attemptId(later) == id) {
            after = true;
            continue;
        }
        if (!after || !endedRenamed(later) || !shareASection(sectionsOf(later), sections) || passBy(later.first()))
            continue;
        if (later.first().undoes == id)
            return LaterRename{later, later.first().pairs.value(0), true};
        if (const auto pair = pairHolding(later.first(), codes))
            return LaterRename{later, *pair, false};
    }
    return std::nullopt;
}

} // namespace vondal::cli
