#include "connection_settings.h"

#include "ini_values.h"

#include <algorithm>

namespace vondal::db {
namespace {

std::string text(const QList<IniEntry> &params, const char *key)
{
    return findValue(params, key).value_or(QByteArray()).toStdString();
}

int integer(const QList<IniEntry> &params, const char *key, int fallback)
{
    const auto value = findValue(params, key);
    return value ? iniInt(*value) : fallback;
}

bool boolean(const QList<IniEntry> &params, const char *key, bool fallback)
{
    const auto value = findValue(params, key);
    return value ? iniBool(*value) : fallback;
}

} // namespace

ConnectionSettings ConnectionSettings::fromParams(const QList<IniEntry> &params)
{
    ConnectionSettings s;
    s.login.database = findValue(params, "Database").value_or(QByteArray()).trimmed().toStdString();
    s.login.userName = text(params, "User_Name");
    s.login.password = text(params, "Password");
    s.login.roleName = text(params, "RoleName");
    s.serverCharSet = findValue(params, "ServerCharSet").value_or(QByteArray()).trimmed();
    s.login.charSet = s.serverCharSet.toStdString();
    s.login.dialect = integer(params, "SQLDialect", 3);
    // A server that does not answer is given up on after this long, not the client's three minutes.
    s.login.connectTimeoutSeconds = std::max(1, integer(params, "ConnectTimeout", kDefaultConnectTimeoutSeconds));
    // Blobs are always fetched whole; the value must still be an integer.
    (void)integer(params, "BlobSize", -1);
    s.transactions.waitOnLocks = boolean(params, "WaitOnLocks", true);
    // Not a key of the original sections: without it, a wait lasts as long as the other
    // transaction, as it always did.
    s.transactions.lockTimeoutSeconds = std::max(0, integer(params, "LockTimeout", 0));
    const QByteArray isolation = findValue(params, "Interbase TransIsolation").value_or("ReadCommited").trimmed();
    s.transactions.readCommitted = isolation.compare("RepeatableRead", Qt::CaseInsensitive) != 0;
    s.commitRetain = boolean(params, "CommitRetain", false);
    s.retryCount = std::max(0, integer(params, "RetryCount", kDefaultRetryCount));
    s.queries.trimChar = boolean(params, "Trim Char", false);
    return s;
}

} // namespace vondal::db
