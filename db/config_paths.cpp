#include "config_paths.h"

#include "ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vondal::db {
namespace {

QString settingOrBeside(const QByteArray &key, const QString &fileName)
{
    const IniFile settings = IniFile::load(userSettingsPath());
    const QByteArray path = settings.value("DBExpress", key).value_or(QByteArray());
    if (!path.isEmpty())
        return QString::fromLocal8Bit(path);
    return QDir(executableDir()).filePath(fileName);
}

} // namespace

QString executableDir()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Borland/DBExpress.ini");
}

QString connectionsFilePath()
{
    return settingOrBeside("Connection Registry File", QStringLiteral("dbxconnections.ini"));
}

QString driversFilePath()
{
    return settingOrBeside("Driver Registry File", QStringLiteral("dbxdrivers.ini"));
}

} // namespace vondal::db
