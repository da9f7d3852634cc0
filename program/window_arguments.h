// The window's own argument: --connection NAME, the one database it works on. Everything else
// that is not the command line's is left to the window's toolkit (-platform).
#pragma once

#include <QString>

#include <optional>

namespace vondal::program {

// The connections file's section the window was asked to work on; none when it was not (the
// window then works on "Vondal").
std::optional<QString> windowConnection(int argc, char **argv);
// Why the window's --connection cannot be obeyed: given with no value, or more than once (the
// window works on one database).
std::optional<QString> windowConnectionProblem(int argc, char **argv);

} // namespace vondal::program
