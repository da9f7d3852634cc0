#include "update_triggers.h"

#include "rename/sql/rename_statement.h"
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

void UpdateTriggers::add(const QByteArray &table, const QByteArray &trigger, int triggerType)
{
    const QString phase = updatePhase(triggerType);
    if (phase.isEmpty())
        return;
    const QString named = QStringLiteral("%1 (%2)").arg(readableCatalogName(trigger), phase);
    (phase == QStringLiteral("before") ? before_ : after_)[unpaddedCatalogName(table)] << named;
}

QHash<QByteArray, QStringList> UpdateTriggers::inFiringOrder() const
{
    // Every BEFORE trigger of a row runs before any of its AFTER triggers.
    QHash<QByteArray, QStringList> triggers = after_;
    for (auto table = before_.cbegin(); table != before_.cend(); ++table)
        triggers[table.key()] = table.value() + after_.value(table.key());
    return triggers;
}

} // namespace vondal::rename
