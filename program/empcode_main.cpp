// The command line alone, for a server without a display or GUI libraries: the same options,
// texts and exit codes as EmpCode run with arguments.
#include "command_line_program.h"

int main(int argc, char *argv[])
{
    return vondal::program::runCommandLine(argc, argv);
}
