// What the journal needs of the platform: where a user's journal lives, a line appended under a
// lock that every writer on the machine takes, and who the operator is.
#pragma once

#include <QByteArray>
#include <QString>

namespace vondal::rename {

// The folder of the user's state: $XDG_STATE_HOME (or ~/.local/state); %LOCALAPPDATA% on Windows.
QString userStateFolder();

// Appends `line` (ending in a newline) to the file, creating it readable by its owner alone;
// starts it on a line of its own when the file ends mid-line (a record cut short by a full disk or
// a crash). Held under a lock while the end is looked at and the line written, so that programs
// writing at once neither interleave their records nor both mend the same cut line. Returns why
// it could not, empty when written.
QString appendLineLocked(const QString &path, QByteArray line);

// The operating system's name for the user running the program.
QString operatingSystemUser();

} // namespace vondal::rename
