// The command line's exit codes, as --help lists them.
#pragma once

namespace vondal::cli {

constexpr int kRenamed = 0;
constexpr int kRolledBack = 1;     // a database or connection error; nothing changed
constexpr int kRefused = 2;        // a check refused the codes; nothing changed
constexpr int kOutcomeUnknown = 3; // the connection was lost during the commit
constexpr int kLeftInLimbo = 4;    // a run over several databases is prepared but not committed in all
constexpr int kUsage = 64;
constexpr int kSignalBase = 128; // plus the signal's number: stopped, everything rolled back

} // namespace vondal::cli
