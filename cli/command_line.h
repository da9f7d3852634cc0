// The rename without a window: EmpCode --old CODE --new CODE [--dry-run]. The same configuration
// files, checks, texts and single transaction as the window, with no display needed.
#pragma once

#include <QString>

#include <optional>

namespace vondal::cli {

// True when the program was started with one of the command line's options, not for the window.
bool wantsCommandLine(int argc, char **argv);
// Runs the command line and returns the exit code (see exit_codes.h and --help).
int runCommandLine(int argc, char **argv);

} // namespace vondal::cli
