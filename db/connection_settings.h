// The parameters of the connection's section in the connections file, read into what a login
// and its transactions need.
#pragma once

#include "driver_api.h"
#include "ini_file.h"

namespace vondal::db {

// Seconds a server may take to answer a new connection (the section's ConnectTimeout).
constexpr int kDefaultConnectTimeoutSeconds = 15;

// Times a rename that an update conflict or a deadlock rolled back starts again (RetryCount).
constexpr int kDefaultRetryCount = 3;

struct ConnectionSettings {
    driver::LoginParams login;
    driver::TransactionOptions transactions;
    driver::QueryOptions queries;
    QByteArray serverCharSet;
    bool commitRetain = false;
    int retryCount = kDefaultRetryCount;

    // Raises DbError "'%s' is not a valid integer value" for SQLDialect or BlobSize.
    static ConnectionSettings fromParams(const QList<IniEntry> &params);
};

} // namespace vondal::db
