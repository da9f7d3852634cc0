// The command line alone, for a server without a display or GUI libraries: the same options,
// texts and exit codes as EmpCode run with arguments.
#include "command_line.h"

int main(int argc, char *argv[])
{
    return vondal::cli::runCommandLine(argc, argv);
}
