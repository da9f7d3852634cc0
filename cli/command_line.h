// The command line: its options read and checked against each other, the one command they name
// run (a rename, a batch, a chain, an undo or a finish, --check, --history, --recover,
// --list-connections, --help, --version), and its exit code. The same configuration files,
// checks, texts and single transaction as the window, with no display needed.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vondal::cli {

// True when the program was started with one of the command line's options, not for the window.
bool wantsCommandLine(int argc, char **argv);
// Runs a command that a signal stops by rolling back (command.h's stoppable) and returns its exit
// code, with SIGINT and SIGTERM turned into a stop of its runs: the program's signal bridge. The
// other commands run without it, and a signal ends them as it ends any program.
using RunStoppably = std::function<int(const std::function<int()> &command)>;
// Runs the command line and returns the exit code (see exit_codes.h and --help).
int runCommandLine(int argc, char **argv, const RunStoppably &runStoppably);

} // namespace vondal::cli
