/*
 * Finds this program's transactions in a database by joining two sources: the connection's list of
 * limbo ids, and the descriptions in RDB$TRANSACTIONS that parse as a run's.
 */
#include "chain_limbo.h"

#include "run_description.h"

#include <QHash>

namespace vondal::rename {

QList<RunTransaction> runRecords(db::Channels &channels)
{
    db::LookupChannel &lookup = channels.lookup;
    lookup.lookup(QStringLiteral("SELECT RDB$TRANSACTION_ID, RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION "
                                 "FROM RDB$TRANSACTIONS"),
                  {});
    QList<RunTransaction> records;
    for (; !lookup.eof(); lookup.next()) {
        const QByteArray description = lookup.fieldAsBytes(2);
        // The parse serves purely as a filter; the record keeps the raw bytes.
        if (parseRunDescription(description))
            records.append({lookup.fieldAsString(0).toLongLong(), lookup.fieldAsString(1).toInt(), description});
    }
    return records;
}

QList<RunTransaction> runsInLimbo(db::Channels &channels)
{
    const std::vector<std::int64_t> ids = channels.connection.limboTransactions();
    // With nothing in limbo the system table is not queried at all.
    if (ids.empty())
        return {};
    QHash<qint64, QByteArray> descriptions;
    for (const RunTransaction &record : runRecords(channels))
        descriptions.insert(record.id, record.description);
    QList<RunTransaction> ours;
    // An id without a parsed description is not counted as this program's and is left out. The
    // result keeps the order of the connection's list.
    for (std::int64_t id : ids)
        if (descriptions.contains(id))
            ours.append({id, kStateLimbo, descriptions.value(id)});
    return ours;
}

} // namespace vondal::rename
