// How a run ended, as the journal records it. The file holds each as its word; a line whose word
// is none of these is not a whole record.
#pragma once

#include "rename/run/outcome.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vondal::rename {

enum class JournalOutcome {
    Renamed,
    RolledBack, // also a run that a stop ended after it began
    Refused,
    NotStarted, // its configuration or connection failed, or a stop came, before anything was looked at
    Unknown,    // the commit's answer was lost
    // A run over several databases: every database promised the commit; left in limbo; or one of
    // its transactions resolved by --recover.
    Prepared,
    InLimbo,
    RecoveredCommitted,
    RecoveredRolledBack,
};

// The word the journal holds: "renamed", "rolled back", "refused", "not started", "unknown",
// "prepared", "in limbo", "recovered: committed", "recovered: rolled back".
QString journalWord(JournalOutcome outcome);
// The outcome a word names; none for any other text.
std::optional<JournalOutcome> journalOutcomeNamed(QStringView word);

// What a run's end is recorded as: not started for a run that ended before it began, unless
// refused.
JournalOutcome journalOutcomeOf(const RunEnd &end);

// Outcomes after which the record's pairs are what the database holds (or will, once committed).
bool renamedOrPrepared(JournalOutcome outcome);
// A rename whose commit took effect: renamed, or committed by --recover.
bool committedRename(JournalOutcome outcome);

} // namespace vondal::rename
