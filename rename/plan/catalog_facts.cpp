#include "catalog_facts.h"

#include "rename/sql/rename_statement.h"
#include "table_discovery.h"
#include "update_triggers.h"

namespace vondal::rename {

CatalogFacts readCatalogFacts(db::LookupChannel &lookup)
{
    // One request, its rows told apart by the first field, each kind in its own order:
    //   K  a foreign key's segment on a code: its segments and its unique key's pair up by position;
    //   T  a trigger of the shop's own (system flag 0: not the engine's for constraints and cascades);
    //   A  the database's mode and the login's standing, one row;
    //   P  an UPDATE grant on a code column, asked only for a login that is not an administrator
    //      (the owner of every table holds a grant on each);
    //   X  a table with a CHECK constraint;
    //   C  a code column of a table that an UPDATE can change, and its type.
    // Every row is as wide as the widest kind, so the few wide texts (the constraints') are not here.
    const QString none = QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    lookup.lookup(
        QStringLiteral("SELECT 'K', FK.RDB$RELATION_NAME, 0, FK.RDB$CONSTRAINT_NAME, FS.RDB$FIELD_NAME, "
                       "UK.RDB$RELATION_NAME, US.RDB$FIELD_NAME, REF.RDB$UPDATE_RULE, 0, ") +
        columnTypeFields() +
        QStringLiteral(" FROM RDB$RELATION_CONSTRAINTS FK "
                       "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = FK.RDB$CONSTRAINT_NAME "
                       "JOIN RDB$RELATION_CONSTRAINTS UK ON UK.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
                       "JOIN RDB$INDEX_SEGMENTS FS ON FS.RDB$INDEX_NAME = FK.RDB$INDEX_NAME "
                       "JOIN RDB$INDEX_SEGMENTS US ON US.RDB$INDEX_NAME = UK.RDB$INDEX_NAME "
                       "AND US.RDB$FIELD_POSITION = FS.RDB$FIELD_POSITION "
                       "JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = FK.RDB$RELATION_NAME "
                       "AND RF.RDB$FIELD_NAME = FS.RDB$FIELD_NAME "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE FK.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
                       "AND US.RDB$FIELD_NAME IN ('EMPLOYEE_ID', 'CHG_USER') "
                       "UNION ALL "
                       "SELECT 'T', RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME, NULL, NULL, NULL, "
                       "NULL, RDB$TRIGGER_TYPE, NULL, NULL, %1 "
                       "FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT NULL "
                       "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "UNION ALL "
                       "SELECT 'A', CURRENT_USER, MON$READ_ONLY, NULL, NULL, NULL, NULL, NULL, CURRENT_TRANSACTION, "
                       "%2, %3, %1 FROM MON$DATABASE "
                       "UNION ALL "
                       "SELECT 'P', RDB$RELATION_NAME, 0, NULL, COALESCE(RDB$FIELD_NAME, ''), NULL, NULL, NULL, 0, "
                       "NULL, NULL, %1 FROM RDB$USER_PRIVILEGES "
                       "WHERE %4 AND (SELECT %2 FROM MON$DATABASE) = 0 "
                       "UNION ALL "
                       "SELECT DISTINCT 'X', RDB$RELATION_NAME, 0, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, %1 "
                       "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'CHECK' "
                       "UNION ALL "
                       "SELECT 'C', RF.RDB$RELATION_NAME, 0, NULL, RF.RDB$FIELD_NAME, NULL, NULL, NULL, 0, %5 %6 "
                       "ORDER BY 1, 2, 3, 4")
            .arg(none, QLatin1String(WriteAccess::kAdministrator), QLatin1String(WriteAccess::kAloneAtStart),
                 QLatin1String(WriteAccess::kGrantsCondition), columnTypeFields(),
                 codeColumnsFrom(QStringLiteral("IN ('EMPLOYEE_ID', 'CHG_USER')"))));
    CatalogFacts facts;
    UpdateTriggers triggers;
    for (; !lookup.eof(); lookup.next()) {
        const QString kind = lookup.fieldAsString(0);
        if (kind == QStringLiteral("T")) {
            triggers.add(lookup.fieldAsBytes(1), lookup.fieldAsBytes(3), lookup.fieldAsString(8).trimmed().toInt());
        } else if (kind == QStringLiteral("A")) {
            facts.access.setStanding(lookup.fieldAsString(2).trimmed() == QStringLiteral("1"),
                                     lookup.fieldAsString(1).trimmed(),
                                     lookup.fieldAsString(9).trimmed() == QStringLiteral("1"),
                                     lookup.fieldAsString(8).trimmed().toLongLong(),
                                     lookup.fieldAsString(10).trimmed() == QStringLiteral("1"));
        } else if (kind == QStringLiteral("P")) {
            facts.access.addGrant(lookup.fieldAsBytes(1), lookup.fieldAsBytes(4));
        } else if (kind == QStringLiteral("X")) {
            facts.checkedTables.insert(unpaddedCatalogName(lookup.fieldAsBytes(1)));
        } else if (kind == QStringLiteral("C")) {
            const bool employeeId = lookup.fieldAsString(4).trimmed() == columnName(CodeColumn::EmployeeId);
            facts.columns[employeeId ? 0 : 1].append({lookup.fieldAsBytes(1), readColumnType(lookup, 9)});
        } else {
            KeyOnCode key{
                lookup.fieldAsBytes(3),           lookup.fieldAsBytes(1), unpaddedCatalogName(lookup.fieldAsBytes(4)),
                readColumnType(lookup, 9),        lookup.fieldAsBytes(5), lookup.fieldAsString(6).trimmed(),
                lookup.fieldAsString(7).trimmed()};
            // A column that refers to itself changes with the row it refers to.
            if (unpaddedCatalogName(key.referring) == unpaddedCatalogName(key.referred) &&
                key.referringColumn == key.referredColumn.toLatin1())
                continue;
            facts.keys.append(key);
        }
    }
    facts.triggers = triggers.inFiringOrder();
    return facts;
}

} // namespace vondal::rename
