#include "key_consequences.h"

#include "table_discovery.h"

#include <QCoreApplication>

namespace vondal::rename {

bool isCodeColumn(const QByteArray &column)
{
    const QByteArray name = unpaddedCatalogName(column);
    return name == "EMPLOYEE_ID" || name == "CHG_USER";
}

QList<KeyOnCode> findKeysOnCodes(db::LookupChannel &lookup)
{
    // A foreign key's segments and its unique key's pair up by position.
    lookup.lookup(QStringLiteral("SELECT FK.RDB$CONSTRAINT_NAME, FK.RDB$RELATION_NAME, FS.RDB$FIELD_NAME, "
                                 "UK.RDB$RELATION_NAME, US.RDB$FIELD_NAME, REF.RDB$UPDATE_RULE, ") +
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
                                 "ORDER BY FK.RDB$RELATION_NAME, FK.RDB$CONSTRAINT_NAME"));
    QList<KeyOnCode> keys;
    for (; !lookup.eof(); lookup.next()) {
        KeyOnCode key{
            lookup.fieldAsBytes(0),           lookup.fieldAsBytes(1), unpaddedCatalogName(lookup.fieldAsBytes(2)),
            readColumnType(lookup, 6),        lookup.fieldAsBytes(3), lookup.fieldAsString(4).trimmed(),
            lookup.fieldAsString(5).trimmed()};
        // A column that refers to itself changes with the row it refers to.
        if (unpaddedCatalogName(key.referring) == unpaddedCatalogName(key.referred) &&
            key.referringColumn == key.referredColumn.toLatin1())
            continue;
        keys.append(key);
    }
    return keys;
}

QSet<ColumnOfTable> columnsFollowingKeys(const QList<KeyOnCode> &keys)
{
    QSet<ColumnOfTable> columns;
    for (const KeyOnCode &key : keys)
        if (key.updateRule == QLatin1String("CASCADE") && isCodeColumn(key.referringColumn))
            columns.insert({unpaddedCatalogName(key.referring), QString::fromLatin1(key.referringColumn)});
    return columns;
}

QString keyConsequenceText(const KeyOnCode &key, quint64 rows, const QString &misfitCode)
{
    const QString where =
        QStringLiteral("%1.%2").arg(readableCatalogName(key.referring), readableCatalogName(key.referringColumn));
    const QString name = readableCatalogName(key.name);
    if (key.updateRule == QStringLiteral("SET NULL"))
        return QCoreApplication::translate("rename",
                                           "%1 的外部鍵 %2（ON UPDATE SET NULL）會清空 %3 筆參照原員工代號的資料..!")
            .arg(where, name)
            .arg(rows);
    if (key.updateRule == QStringLiteral("CASCADE"))
        return QCoreApplication::translate("rename", "%1 的外部鍵 %2（ON UPDATE CASCADE）會把 %3 "
                                                     "筆參照原員工代號的資料改成新員工代號 %4，但 %5 容不下它..!")
            .arg(where, name)
            .arg(rows)
            .arg(misfitCode, key.referringType.described());
    if (key.updateRule == QStringLiteral("SET DEFAULT"))
        return QCoreApplication::translate(
                   "rename", "%1 的外部鍵 %2（ON UPDATE SET DEFAULT）會把 %3 筆參照原員工代號的資料改成預設值..!")
            .arg(where, name)
            .arg(rows);
    return QCoreApplication::translate(
               "rename", "%1 的外部鍵 %2（ON UPDATE %3）不隨更新連動，有 %4 筆資料參照原員工代號，更新會失敗..!")
        .arg(where, name, key.updateRule)
        .arg(rows);
}

} // namespace vondal::rename
