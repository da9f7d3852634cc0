// The command line as both programs run it: with the signal bridge for the commands a signal
// stops by rolling back.
#pragma once

namespace vondal::program {

// The exit code (see cli/exit_codes.h and --help).
int runCommandLine(int argc, char **argv);

} // namespace vondal::program
