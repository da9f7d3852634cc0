#include "table_discovery.h"

namespace vondal::rename {

QString columnName(CodeColumn column)
{
    return column == CodeColumn::EmployeeId ? QStringLiteral("EMPLOYEE_ID") : QStringLiteral("CHG_USER");
}

QString tablesHavingColumnQuery(CodeColumn column)
{
    // Views, external and temporary tables (relation type other than 0) and computed columns
    // (update flag 0) cannot take an UPDATE; one of them would make every rename fail.
    return QStringLiteral("SELECT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF "
                          "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                          "WHERE RF.RDB$FIELD_NAME = '%1' "
                          "AND RF.RDB$RELATION_NAME NOT LIKE 'VIEW%' "
                          "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                          "AND COALESCE(RF.RDB$UPDATE_FLAG, 1) <> 0 "
                          "ORDER BY RF.RDB$RELATION_NAME")
        .arg(columnName(column));
}

QList<QByteArray> findTablesHavingColumn(db::LookupChannel &lookup, CodeColumn column)
{
    lookup.lookup(tablesHavingColumnQuery(column));
    QList<QByteArray> tables;
    for (; !lookup.eof(); lookup.next())
        tables << lookup.fieldAsBytes(0);
    return tables;
}

} // namespace vondal::rename
