#include "desktop_session.h"

#include <QtGlobal>

#include <cstring>

namespace vondal::program {

// Without one of these Qt's platform plugin finds no display; the operator over SSH is told
// instead how to rename without one.
bool displayAvailable(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

// A terminal's program writes to the terminal it was started from already.
void reachStartingConsole() {}

} // namespace vondal::program
