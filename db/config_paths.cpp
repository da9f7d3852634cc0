/*
 * Finds both files by one rule, asking for the per-user value again at each call.
 */
#include "config_paths.h"

#include <QDir>

namespace vondal::db {
namespace {

QString settingOrBeside(const QByteArray &name, const QString &fileName)
{
    // A value set to the empty text counts as unset.
    const QString path = userSetting(name);
    return path.isEmpty() ? QDir(executableDir()).filePath(fileName) : path;
}

} // namespace

QString connectionsFilePath()
{
    return settingOrBeside("Connection Registry File", QStringLiteral("dbxconnections.ini"));
}

QString driversFilePath()
{
    return settingOrBeside("Driver Registry File", QStringLiteral("dbxdrivers.ini"));
}

} // namespace vondal::db
