// What the program's start differs in between the platforms: whether a window can be shown at
// all, and where the command line's output goes when the program is the window's.
#pragma once

namespace vondal::program {

// Whether there is a desktop to show the window on. Decided before Qt's platform plugin would
// abort the process for want of one.
bool displayAvailable(int argc, char **argv);

// Lets the command line's output reach the console the program was started from, when the program
// is built as a window that has no console of its own.
void reachStartingConsole();

} // namespace vondal::program
