#include "update_triggers.h"

#include "table_discovery.h"

namespace vondal::rename {
namespace {

// Database and DDL triggers have types from here on.
constexpr int kFirstNonTableType = 8192;
constexpr int kUpdateAction = 2; // insert 1, update 2, delete 3

} // namespace

QString updatePhase(int triggerType)
{
    if (triggerType <= 0 || triggerType >= kFirstNonTableType)
        return {};
    // Type + 1 holds the phase in its lowest bit (0 before, 1 after) and up to three actions in
    // two bits each above it.
    const int encoded = triggerType + 1;
    for (int slot = 1; slot <= 3; ++slot)
        if (((encoded >> (slot * 2 - 1)) & 3) == kUpdateAction)
            return (encoded & 1) ? QStringLiteral("after") : QStringLiteral("before");
    return {};
}

QHash<QByteArray, QStringList> findUpdateTriggers(db::LookupChannel &lookup)
{
    // System flag 0: the shop's own triggers, not the engine's for constraints and cascades.
    lookup.lookup(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE FROM RDB$TRIGGERS "
                                 "WHERE RDB$RELATION_NAME IS NOT NULL AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
                                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                 "ORDER BY RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME"));
    QHash<QByteArray, QStringList> before, triggers;
    for (; !lookup.eof(); lookup.next()) {
        const QString phase = updatePhase(lookup.fieldAsString(2).trimmed().toInt());
        if (phase.isEmpty())
            continue;
        const QByteArray table = unpaddedCatalogName(lookup.fieldAsBytes(0));
        const QString named = QStringLiteral("%1 (%2)").arg(readableCatalogName(lookup.fieldAsBytes(1)), phase);
        (phase == QStringLiteral("before") ? before : triggers)[table] << named;
    }
    // Every BEFORE trigger of a row runs before any of its AFTER triggers.
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        triggers[table.key()] = table.value() + triggers.value(table.key());
    return triggers;
}

} // namespace vondal::rename
