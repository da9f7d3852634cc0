/*
 * Translates how a run ended into the journal's terms, and those terms to and from the words on
 * disk. One table serves both directions, so a word written is read back as the same outcome. The
 * two predicates at the end group outcomes for callers that need to know whether a record's pairs
 * hold.
 */
#include "journal_outcome.h"

#include <array>
#include <utility>

namespace vondal::rename {
namespace {

// An outcome added to the enum needs a row here too: without one its word is a null string.
constexpr std::array<std::pair<JournalOutcome, const char *>, 9> kWords{{
    {JournalOutcome::Renamed, "renamed"},
    {JournalOutcome::RolledBack, "rolled back"},
    {JournalOutcome::Refused, "refused"},
    {JournalOutcome::NotStarted, "not started"},
    {JournalOutcome::Unknown, "unknown"},
    {JournalOutcome::Prepared, "prepared"},
    {JournalOutcome::InLimbo, "in limbo"},
    {JournalOutcome::RecoveredCommitted, "recovered: committed"},
    {JournalOutcome::RecoveredRolledBack, "recovered: rolled back"},
}};

} // namespace

QString journalWord(JournalOutcome outcome)
{
    for (const auto &[named, word] : kWords)
        if (named == outcome)
            return QString::fromLatin1(word);
    return {};
}

std::optional<JournalOutcome> journalOutcomeNamed(QStringView word)
{
    for (const auto &[named, stored] : kWords)
        if (word == QLatin1String(stored))
            return named;
    return std::nullopt;
}

JournalOutcome journalOutcomeOf(const RunEnd &end)
{
    // A refusal keeps its own word even before the run began. An interrupted run is "not started"
    // with begun false, "rolled back" with begun true.
    if (!end.begun && end.outcome != Outcome::Refused)
        return JournalOutcome::NotStarted;
    switch (end.outcome) {
    case Outcome::Renamed:
        return JournalOutcome::Renamed;
    case Outcome::Refused:
        return JournalOutcome::Refused;
    case Outcome::RolledBack:
    case Outcome::Interrupted:
        return JournalOutcome::RolledBack;
    case Outcome::Unknown:
        return JournalOutcome::Unknown;
    case Outcome::InLimbo:
        return JournalOutcome::InLimbo;
    }
    return JournalOutcome::RolledBack;
}

bool renamedOrPrepared(JournalOutcome outcome)
{
    return outcome == JournalOutcome::Renamed || outcome == JournalOutcome::Prepared;
}

bool committedRename(JournalOutcome outcome)
{
    return outcome == JournalOutcome::Renamed || outcome == JournalOutcome::RecoveredCommitted;
}

} // namespace vondal::rename
