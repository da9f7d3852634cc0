// What the journal says of a run's codes after it: the runs that came later and renamed them
// again, which keep the run from being taken back or finished.
#pragma once

#include "rename/journal/journal.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vondal::cli {

// Whether the attempt ended with its rows renamed: renamed, or recovered as committed.
bool endedRenamed(const QList<rename::JournalRecord> &attempt);
// The sections an attempt ran in: its own, or its chain's members; empty for an older record
// that did not name its section.
QStringList sectionsOf(const QList<rename::JournalRecord> &attempt);
// Every code of the attempt's pairs, old and new.
QSet<QString> codesOf(const QList<rename::JournalRecord> &attempt);

// A later attempt that renamed a run's codes again: its records and the pair that did; an undo of
// the run (`undoes` its id) whatever its pairs, `pair` then its first.
struct LaterRename {
    QList<rename::JournalRecord> attempt;
    rename::JournalRecord::Pair pair;
    bool undoesIt = false;
};

// The first attempt after the one `id` (attempts of the journal's records, oldest first) that
// ended renamed in one of `sections` and undid it or whose pairs hold one of `codes`; those for
// which `passBy` says true, and those taken back since (with their undo and finishes), are passed by.
std::optional<LaterRename> laterRenameOf(const QList<rename::JournalRecord> &records, const QString &id,
                                         const QStringList &sections, const QSet<QString> &codes,
                                         const std::function<bool(const rename::JournalRecord &first)> &passBy);

} // namespace vondal::cli
