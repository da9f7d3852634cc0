#include "desktop_session.h"

#include <windows.h>

#include <cstdio>

namespace vondal::program {

// A Windows session always has its desktop.
bool displayAvailable(int, char **)
{
    return true;
}

// EmpCode.exe is a window program: Windows gives it no console, so the command line's output
// would be lost. It writes to the console of the command prompt that started it, when there is
// one; output redirected to a file or a pipe keeps going there. (The console's prompt does not
// wait for a window program: empcode.exe is the command line's own program.)
void reachStartingConsole()
{
    const bool outputRedirected = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
    const bool errorRedirected = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
    if (outputRedirected && errorRedirected)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outputRedirected)
        std::freopen("CONOUT$", "w", stdout);
    if (!errorRedirected)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace vondal::program
