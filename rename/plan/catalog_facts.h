// What the plan reads of the catalog, in one request whatever the schema: each round trip counts
// when the shop's server is at the other end of a VPN.
#pragma once

#include "db/lookup_channel.h"
#include "key_consequences.h"
#include "table_discovery.h"
#include "write_access.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace vondal::rename {

struct CatalogFacts {
    // Both passes' code columns: EMPLOYEE_ID's tables, then CHG_USER's, each in name order (as
    // findTableColumnsOfBoth, table_discovery.h).
    QList<QList<TableColumn>> columns = {{}, {}};
    // Every foreign key segment whose referred column is EMPLOYEE_ID or CHG_USER (a key from a
    // column to itself left out).
    QList<KeyOnCode> keys;
    // The UPDATE triggers, as UpdateTriggers::inFiringOrder (update_triggers.h) has them.
    QHash<QByteArray, QStringList> triggers;
    // The database's mode, the login's standing and its UPDATE grants, in the caller's transaction.
    WriteAccess access;
    // The tables with a CHECK constraint (names without the catalog's padding): only theirs are
    // read for the constraints' text (table_checks.h).
    QSet<QByteArray> checkedTables;
};
CatalogFacts readCatalogFacts(db::LookupChannel &lookup);

} // namespace vondal::rename
