/*
 * Finds the executable's folder through Linux's /proc and the per-user values in an ini file.
 */
#include "config_paths.h"
#include "ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vondal::db {

QString executableDir()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString userSetting(const QByteArray &name)
{
    // Loaded anew at each call; a missing key gives the empty text that settingOrBeside() takes as
    // unset.
    const IniFile settings = IniFile::load(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                           QStringLiteral("/Borland/DBExpress.ini"));
    return QString::fromLocal8Bit(settings.value("DBExpress", name).value_or(QByteArray()));
}

} // namespace vondal::db
