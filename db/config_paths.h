// Where the connections and drivers files live: the per-user settings file may point elsewhere,
// otherwise they sit beside the executable.
#pragma once

#include <QString>

namespace vondal::db {

// The folder of the running executable (found without an application object).
QString executableDir();
// The per-user settings file: $XDG_CONFIG_HOME (or ~/.config) + "/Borland/DBExpress.ini",
// section [DBExpress].
QString userSettingsPath();
QString connectionsFilePath();
QString driversFilePath();

} // namespace vondal::db
