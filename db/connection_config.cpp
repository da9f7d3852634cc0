/*
 * Turns a named section of the connections file into a checked plan for loading a driver and
 * logging in. plan() reads the section on first need and keeps it in params_, then looks up the
 * driver's section afresh, and stops at the first failing check with a DbError.
 * configuredDatabase() shares params_ but never fills it.
 */
#include "connection_config.h"

#include "config_paths.h"
#include "db_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vondal::db {

ConnectionConfig::ConnectionConfig(QString componentName, QString connectionName)
    : componentName_(std::move(componentName)), connectionName_(std::move(connectionName)),
      connectionsFile_(connectionsFilePath())
{
}

void ConnectionConfig::loadParams()
{
    // Both throws leave params_ unset, so the next plan() tries the file again.
    if (connectionName_.isEmpty())
        throw DbError(QStringLiteral("Connection name missing"));
    if (!QFileInfo(connectionsFile_).isFile())
        throw DbError(QStringLiteral("Driver/Connection Registry File '%1' not found").arg(connectionsFile_));
    QFile file(connectionsFile_);
    if (!file.open(QIODevice::ReadOnly)) {
        // The operator's text stays the documented one (the section reads as empty); the cause
        // goes to standard error.
        qWarning("%s", qPrintable(QCoreApplication::translate("db", "無法讀取連線設定檔 %1：%2")
                                      .arg(connectionsFile_, file.errorString())));
        // An empty list still counts as loaded: plan() goes on to raise the missing DriverName
        // error, and later calls do not reopen the file.
        params_.emplace();
        return;
    }
    params_ = IniFile::parse(file.readAll()).entries(connectionName_.toLocal8Bit());
}

bool reachedThroughServer(const QString &database)
{
    if (database.startsWith(QStringLiteral("\\\\")) || database.contains(QStringLiteral("://")))
        return true;
    // "host:path" has its colon at 4 and is remote; "C:\shop.fdb" has it at 1 before a slash and
    // is local. No colon (-1) or a leading one (0) also counts as local.
    const qsizetype colon = database.indexOf(u':');
    // "C:\shop.fdb" and "C:/shop.fdb" are paths.
    const bool driveLetter = colon == 1 && database.size() > 2 && (database[2] == u'\\' || database[2] == u'/');
    return colon > 0 && !driveLetter;
}

QString ConnectionConfig::configuredDatabase() const
{
    // Before plan() has loaded the section, this reads the file for itself and keeps nothing.
    const QList<IniEntry> params =
        params_ ? *params_ : IniFile::load(connectionsFile_).entries(connectionName_.toLocal8Bit());
    return QString::fromLocal8Bit(findValue(params, "Database").value_or(QByteArray()).trimmed());
}

DriverSettings driverSettings(const QByteArray &driverName, const QString &componentName)
{
    const IniFile drivers = IniFile::load(driversFilePath());
    DriverSettings driver{drivers.value(driverName, "LibraryName").value_or(QByteArray()),
                          drivers.value(driverName, "VendorLib").value_or(QByteArray()).trimmed(),
                          drivers.value(driverName, "GetDriverFunc").value_or(QByteArray())};
    // A VendorLib of blanks was trimmed to empty and fails here; an absent GetDriverFunc passes
    // through as empty.
    if (driver.libraryName.isEmpty() || driver.vendorLib.isEmpty())
        throw DbError(QStringLiteral("%1: %2").arg(componentName, QStringLiteral("DLL/Shared Library Name not Set")));
    return driver;
}

ConnectionPlan ConnectionConfig::plan()
{
    if (!params_)
        loadParams();
    const QByteArray driverName = findValue(*params_, "DriverName").value_or(QByteArray());
    if (driverName.isEmpty())
        throw DbError(QStringLiteral("Missing DriverName property"));

    // Comes before the Database check, so when both are wrong the operator reads the driver's
    // error.
    DriverSettings driver = driverSettings(driverName, componentName_);
    if (findValue(*params_, "Database").value_or(QByteArray()).trimmed().isEmpty())
        throw DbError(QStringLiteral("Missing Database property"));
    // The parameters are copied, not moved, because later attempts reuse params_.
    return {std::move(driver), *params_};
}

} // namespace vondal::db
