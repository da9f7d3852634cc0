// Where the connections and drivers files live: a per-user value may point elsewhere, otherwise
// they sit beside the executable.
#pragma once

#include <QByteArray>
#include <QString>

namespace vondal::db {

// The folder of the running executable (found without an application object).
QString executableDir();
// The per-user value of that name, empty when unset: on Windows the registry's
// HKEY_CURRENT_USER\Software\Borland\DBExpress; elsewhere the settings file
// $XDG_CONFIG_HOME (or ~/.config) + "/Borland/DBExpress.ini", section [DBExpress].
QString userSetting(const QByteArray &name);
QString connectionsFilePath();
QString driversFilePath();

} // namespace vondal::db
