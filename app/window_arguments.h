// The window's own argument: --connection NAME, the one database it works on. Everything else
// that is not the command line's is the window's toolkit's (-platform), which takes its own out of
// the arguments before the window looks at them.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vondal::app {

// The connections file's section the window was asked to work on; none when it was not (the
// window then works on "Vondal"). `arguments` as the program got them, its name first.
std::optional<QString> windowConnection(const QStringList &arguments);
// Why the window's --connection cannot be obeyed: given with no value, or more than once (the
// window works on one database).
std::optional<QString> windowConnectionProblem(const QStringList &arguments);

// Why the window cannot start with these arguments (the toolkit's own taken out), in the
// operator's language, and the exit code: a --connection it cannot obey or an argument it does not
// know (64), a section the connections file cannot give (1).
struct WindowRefusal {
    QString text;
    int exitCode = 64;
};
std::optional<WindowRefusal> whyTheWindowCannotStart(const QStringList &arguments);

} // namespace vondal::app
