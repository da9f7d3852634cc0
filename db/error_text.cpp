/*
 * Turns a driver error into the DbError that callers catch, carrying both a text to read and a
 * cause to branch on. The cause comes from the error's kind alone, while the text depends on where
 * the error arose and whether it brought any words.
 */
#include "error_text.h"

namespace vondal::db {
namespace {

QString describe(driver::ErrorKind kind)
{
    // Both conflict kinds share one wording here, while errorFor still gives them different
    // causes, so callers should branch on the cause and not on the text.
    switch (kind) {
    case driver::ErrorKind::ConnectionFailed:
        return QStringLiteral("Connection failed");
    case driver::ErrorKind::ConnectionLost:
        return QStringLiteral("Connection lost");
    case driver::ErrorKind::LockConflict:
    case driver::ErrorKind::UpdateConflict:
        return QStringLiteral("Lock conflict");
    case driver::ErrorKind::Cancelled:
    case driver::ErrorKind::Other:
        break;
    }
    return QStringLiteral("SQL Error");
}

} // namespace

DbError errorFor(const driver::DriverError &error, const TextCodec *codec)
{
    // A failed connection attempt has no cause of its own and ends up as Other.
    const DbError::Cause cause = error.kind() == driver::ErrorKind::ConnectionLost   ? DbError::Cause::ConnectionLost
                                 : error.kind() == driver::ErrorKind::UpdateConflict ? DbError::Cause::Conflict
                                 : error.kind() == driver::ErrorKind::LockConflict   ? DbError::Cause::LockHeld
                                 : error.kind() == driver::ErrorKind::Cancelled      ? DbError::Cause::Cancelled
                                                                                     : DbError::Cause::Other;
    const QByteArray text(error.what());
    if (!error.fromServer())
        return DbError(QStringLiteral("dbExpress Error: %1").arg(QString::fromUtf8(text)), cause);
    if (text.isEmpty()) {
        // The first code stands for the whole error: codes 42 and 7 give '42', and an empty list
        // gives '0'.
        const long code = error.codes().empty() ? 0 : error.codes().front();
        return DbError(QStringLiteral("dbExpress Error: Unknown Error Code '%1'").arg(code), cause);
    }
    const QString server = codec ? codec->decode(text) : QString::fromLocal8Bit(text);
    return DbError(QStringLiteral("dbExpress Error: %1\nSQL Server Error: %2").arg(describe(error.kind()), server),
                   cause);
}

} // namespace vondal::db
