// The rename without a window: EmpCode --old CODE --new CODE [--dry-run]. The same configuration
// files, checks, texts and single transaction as the window, with no display needed.
#pragma once

#include <QString>

#include <optional>

namespace vondal::cli {

// True when the program was started with one of the command line's options, not for the window.
bool wantsCommandLine(int argc, char **argv);
// The connections file's section the window was asked to work on with --connection NAME; none
// when it was not (the window then works on "Vondal").
std::optional<QString> windowConnection(int argc, char **argv);
// Why the window's --connection cannot be obeyed: given with no value, or more than once (the
// window works on one database).
std::optional<QString> windowConnectionProblem(int argc, char **argv);
// A usage error as the command line says it, with where to read how to use the program.
void printUsageError(const QString &why);
// Runs the command line and returns the exit code (see exit_codes.h and --help).
int runCommandLine(int argc, char **argv);

} // namespace vondal::cli
