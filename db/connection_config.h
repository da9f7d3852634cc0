// Where the connection's settings come from, checked in the order that decides which error the
// operator reads: the connections file's section (read once per run, even if a later step
// fails), then the drivers file's section of its driver (read again at every attempt).
#pragma once

#include "connection_settings.h"
#include "driver_loader.h"

#include <QString>

#include <optional>

namespace vondal::db {

struct ConnectionPlan {
    DriverSettings driver;
    QList<IniEntry> params; // the connections file's section, read into ConnectionSettings after the driver loads
};

// Whether a Database parameter names a database that a server opens ("host:path",
// "host/port:path", "inet://…", "\\host\path") rather than one the embedded engine opens (a
// path, on Windows with its drive letter).
bool reachedThroughServer(const QString &database);

// The drivers file's section of the driver named; raises DbError when its library or client
// library is not set.
DriverSettings driverSettings(const QByteArray &driverName, const QString &componentName);

class ConnectionConfig {
  public:
    // The connections file's path is settled here, once.
    ConnectionConfig(QString componentName, QString connectionName);

    const QString &connectionsFile() const { return connectionsFile_; }
    const QString &connectionName() const { return connectionName_; }
    // Raises DbError with the failing step's text.
    ConnectionPlan plan();
    // The Database parameter as the connections file gives it, trimmed; empty when it cannot be
    // read. For records: it loads nothing and raises nothing.
    QString configuredDatabase() const;

  private:
    void loadParams();

    QString componentName_;
    QString connectionName_;
    QString connectionsFile_;
    std::optional<QList<IniEntry>> params_;
};

} // namespace vondal::db
