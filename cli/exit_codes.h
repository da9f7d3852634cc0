// The command line's exit codes, as --help lists them, and the one mapping of a run's outcome.
#pragma once

#include "rename/run/outcome.h"

namespace vondal::cli {

constexpr int kRenamed = 0;        // or, with --dry-run, counted; with --recover, nothing left in limbo
constexpr int kShown = 0;          // --help, --version and --history printed what was asked
constexpr int kRolledBack = 1;     // a database or connection error; nothing changed
constexpr int kRefused = 2;        // a check refused the codes; nothing changed
constexpr int kOutcomeUnknown = 3; // the connection was lost during the commit
constexpr int kLeftInLimbo = 4;    // a run over several databases is, or may be, left in limbo
constexpr int kUsage = 64;
constexpr int kSignalBase = 128; // plus the signal's number: stopped, everything rolled back

// `signal` is the number of the signal that stopped the run (0 when none did).
inline int exitCodeFor(rename::Outcome outcome, int signal)
{
    switch (outcome) {
    case rename::Outcome::Renamed:
        return kRenamed;
    case rename::Outcome::Refused:
        return kRefused;
    case rename::Outcome::RolledBack:
        return kRolledBack;
    case rename::Outcome::Unknown:
        return kOutcomeUnknown;
    case rename::Outcome::InLimbo:
        return kLeftInLimbo;
    case rename::Outcome::Interrupted:
        return kSignalBase + (signal > 0 ? signal : 2);
    }
    return kRolledBack;
}

} // namespace vondal::cli
