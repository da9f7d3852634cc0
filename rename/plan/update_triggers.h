// The triggers a rename sets off: an active UPDATE trigger on a table runs for every row the
// rename changes there, and may stamp columns (who changed the row and when) or change others.
// The program cannot switch them off without changing the shop's schema, so it says which run.
#pragma once

#include "db/lookup_channel.h"

#include <QHash>
#include <QStringList>

namespace vondal::rename {

// Whether a trigger of this RDB$TRIGGER_TYPE fires on UPDATE, and "before" or "after"; empty
// when it does not fire on UPDATE (or is not a table's trigger).
QString updatePhase(int triggerType);

// Per table (its catalog name without trailing blanks), the active user-defined triggers that
// fire on UPDATE, in the order they fire: "NAME (before)", "NAME (after)"; gathered from the
// catalog's rows (every active trigger of the shop's own, by table, sequence and name: see
// readCatalogFacts, catalog_facts.h).
class UpdateTriggers {
  public:
    void add(const QByteArray &table, const QByteArray &trigger, int triggerType);
    QHash<QByteArray, QStringList> inFiringOrder() const;

  private:
    QHash<QByteArray, QStringList> before_, after_;
};

} // namespace vondal::rename
