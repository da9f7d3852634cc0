/*
 * Hands the command line a wrapper that keeps a SignalBridge alive exactly while each command
 * runs.
 */
#include "command_line_program.h"

#include "cli/command_line.h"
#include "signal_bridge.h"

namespace vondal::program {

int runCommandLine(int argc, char **argv)
{
    return cli::runCommandLine(argc, argv, [](const std::function<int()> &command) {
        const SignalBridge stopping;
        return command();
    });
}

} // namespace vondal::program
