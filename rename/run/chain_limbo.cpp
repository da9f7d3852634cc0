/*
 * Finds the limbo transactions that runs left behind, by matching the connection's limbo ids
 * against the RDB$TRANSACTIONS rows whose description parses as a run's. Reading those rows
 * replaces the lookup channel's current result. The same search decides whether a database error
 * gets the recovery hint.
 */
#include "chain_limbo.h"

#include "rename/request/messages.h"
#include "run_description.h"

#include <QHash>

namespace vondal::rename {

// Keeps rows of every state, not just limbo; the description alone decides whether a row is a
// run's.
QList<RunTransaction> runRecords(db::Channels &channels)
{
    db::LookupChannel &lookup = channels.lookup;
    lookup.lookup(QStringLiteral("SELECT RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                                 "FROM RDB$TRANSACTIONS"),
                  {});
    QList<RunTransaction> records;
    for (; !lookup.eof(); lookup.next()) {
        const QByteArray description = lookup.fieldAsBytes(2);
        if (parseRunDescription(description))
            records.append({lookup.fieldAsString(0).toLongLong(), lookup.fieldAsString(1).toInt(), description});
    }
    return records;
}

namespace {

QList<RunTransaction> ofIds(const std::vector<std::int64_t> &ids, const QList<RunTransaction> &records)
{
    QHash<qint64, QByteArray> descriptions;
    for (const RunTransaction &record : records)
        descriptions.insert(record.id, record.description);
    QList<RunTransaction> ours;
    // Ids without a run's record are dropped: ids 5 and 9 with a record for 9 alone give just 9.
    for (std::int64_t id : ids)
        if (descriptions.contains(id))
            ours.append({id, kStateLimbo, descriptions.value(id)});
    return ours;
}

} // namespace

QList<RunTransaction> runsInLimbo(db::Channels &channels)
{
    const std::vector<std::int64_t> ids = channels.connection.limboTransactions();
    // Most databases hold nothing in limbo: then the catalog need not be read.
    return ids.empty() ? QList<RunTransaction>() : ofIds(ids, runRecords(channels));
}

// Spares a second catalog read, but misses transactions recorded after `records` was read.
QList<RunTransaction> runsInLimbo(db::Channels &channels, const QList<RunTransaction> &records)
{
    return ofIds(channels.connection.limboTransactions(), records);
}

db::DbError withLimboHint(const db::DbError &error, db::Channels &channels)
{
    // The search needs a live connection, so without one the error goes back unchanged.
    if (error.connectionLost() || !channels.connection.connected())
        return error;
    try {
        if (runsInLimbo(channels).isEmpty())
            return error;
    } catch (const db::DbError &) {
        return error; // the error the run met says more than this one
    }
    return db::DbError(error.message() + u'\n' + messages::recoverLimbo());
}

} // namespace vondal::rename
