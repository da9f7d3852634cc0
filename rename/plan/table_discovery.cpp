#include "table_discovery.h"

#include "db/code_page.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>

namespace vondal::rename {

QString columnName(CodeColumn column)
{
    // These spellings go into the SQL and are also the keys by which the rows found are looked up,
    // so they must match the catalog's exactly.
    return column == CodeColumn::EmployeeId ? QStringLiteral("EMPLOYEE_ID") : QStringLiteral("CHG_USER");
}

QString codeColumnsFrom(const QString &nameCondition)
{
    // Views, external and temporary tables (relation type other than 0) and computed columns
    // (update flag 0) cannot take an UPDATE; one of them would make every rename fail.
    return QStringLiteral("FROM RDB$RELATION_FIELDS RF "
                          "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "WHERE RF.RDB$FIELD_NAME %1 "
                          "AND RF.RDB$RELATION_NAME NOT LIKE 'VIEW%' "
                          "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                          "AND COALESCE(RF.RDB$UPDATE_FLAG, 1) <> 0")
        .arg(nameCondition);
}

namespace {

// The columns' query with its WHERE on the column's name left to the caller.
QString tableColumnsQuery(const QString &nameCondition)
{
    return QStringLiteral("SELECT RF.RDB$RELATION_NAME, ") + columnTypeFields() +
           QStringLiteral(", RF.RDB$FIELD_NAME ") + codeColumnsFrom(nameCondition) +
           QStringLiteral(" ORDER BY RF.RDB$RELATION_NAME");
}

// Each column name's tables, in the order the query gave them.
QHash<QString, QList<TableColumn>> readTableColumns(db::LookupChannel &lookup)
{
    QHash<QString, QList<TableColumn>> found;
    for (; !lookup.eof(); lookup.next()) {
        // Field 0 is the table, 1 to 9 are the nine type fields and 10 is the column's name. That
        // name is trimmed because the catalog pads it, and a padded key would not be found.
        found[lookup.fieldAsString(10).trimmed()].append({lookup.fieldAsBytes(0), readColumnType(lookup, 1)});
    }
    return found;
}

} // namespace

QString columnTypeFields()
{
    // The caller's query must name RDB$FIELDS as F and RDB$RELATION_FIELDS as RF. A collation set
    // on the column itself wins over its domain's. The last field names the domain only if it has
    // a check of its own and is not one the engine made, and is empty otherwise.
    return QStringLiteral("F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                          "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                          "COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$CHARACTER_SET_ID, 0), "
                          "COALESCE(F.RDB$FIELD_LENGTH, 0), COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0), "
                          "IIF(F.RDB$VALIDATION_BLR IS NULL OR F.RDB$FIELD_NAME STARTING WITH 'RDB$', '', "
                          "F.RDB$FIELD_NAME)");
}

ColumnType readColumnType(const db::LookupChannel &lookup, int first)
{
    // `first` is where the type fields begin in the caller's select list; text that is not a
    // number reads as 0.
    const auto number = [&](int field) { return lookup.fieldAsString(first + field).trimmed().toInt(); };
    return {number(0), number(1), number(2),
            number(3), number(4), number(5),
            number(6), number(7), lookup.fieldAsBytes(first + 8).trimmed()};
}

QString tablesHavingColumnQuery(CodeColumn column)
{
    return tableColumnsQuery(QStringLiteral("= '%1'").arg(columnName(column)));
}

QList<TableColumn> findTableColumns(db::LookupChannel &lookup, CodeColumn column)
{
    lookup.lookup(tablesHavingColumnQuery(column));
    return readTableColumns(lookup).value(columnName(column));
}

QList<QList<TableColumn>> findTableColumnsOfBoth(db::LookupChannel &lookup)
{
    lookup.lookup(tableColumnsQuery(QStringLiteral("IN ('EMPLOYEE_ID', 'CHG_USER')")));
    const QHash<QString, QList<TableColumn>> found = readTableColumns(lookup);
    // The employee column's tables come first, and planRename relies on that order. A column that
    // no table has gives an empty list, so there are always two entries.
    return {found.value(columnName(CodeColumn::EmployeeId)), found.value(columnName(CodeColumn::ChangedBy))};
}

QList<QByteArray> findTablesHavingColumn(db::LookupChannel &lookup, CodeColumn column)
{
    QList<QByteArray> tables;
    for (const TableColumn &found : findTableColumns(lookup, column))
        tables << found.table;
    return tables;
}

QString readableCatalogName(const QByteArray &catalogName)
{
    const QByteArray name = catalogName.trimmed();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(name);
    if (!utf8.hasError())
        return text;
    return db::decodeFromCodePage("windows-950", name);
}

QString readableTableNames(const QList<QByteArray> &catalogNames)
{
    constexpr qsizetype kNamed = 3;
    if (catalogNames.size() == 1)
        return readableCatalogName(catalogNames.first());
    QStringList names;
    for (qsizetype i = 0; i < catalogNames.size() && i < kNamed; ++i)
        names << readableCatalogName(catalogNames[i]);
    // Two or three tables are all named; of five, the first three are named and the total of 5 is
    // given.
    return catalogNames.size() > kNamed ? QCoreApplication::translate("rename", "%1 等 %2 個資料表之一")
                                              .arg(names.join(u'、'))
                                              .arg(catalogNames.size())
                                        : QCoreApplication::translate("rename", "%1 之一").arg(names.join(u'、'));
}

} // namespace vondal::rename
