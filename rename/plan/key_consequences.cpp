#include "key_consequences.h"

#include "table_discovery.h"
#include "update_triggers.h"

#include <QCoreApplication>

namespace vondal::rename {

bool isCodeColumn(const QByteArray &column)
{
    const QByteArray name = unpaddedCatalogName(column);
    return name == "EMPLOYEE_ID" || name == "CHG_USER";
}

KeysAndTriggers findKeysAndTriggers(db::LookupChannel &lookup)
{
    // One request for both, told apart by the first field; each in its own order. A foreign
    // key's segments and its unique key's pair up by position. System flag 0: the shop's own
    // triggers, not the engine's for constraints and cascades.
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
                       "NULL, RDB$TRIGGER_TYPE, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
                       "FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT NULL "
                       "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "ORDER BY 1, 2, 3, 4"));
    KeysAndTriggers found;
    UpdateTriggers triggers;
    for (; !lookup.eof(); lookup.next()) {
        if (lookup.fieldAsString(0) == QStringLiteral("T")) {
            triggers.add(lookup.fieldAsBytes(1), lookup.fieldAsBytes(3), lookup.fieldAsString(8).trimmed().toInt());
            continue;
        }
        KeyOnCode key{
            lookup.fieldAsBytes(3),           lookup.fieldAsBytes(1), unpaddedCatalogName(lookup.fieldAsBytes(4)),
            readColumnType(lookup, 9),        lookup.fieldAsBytes(5), lookup.fieldAsString(6).trimmed(),
            lookup.fieldAsString(7).trimmed()};
        // A column that refers to itself changes with the row it refers to.
        if (unpaddedCatalogName(key.referring) == unpaddedCatalogName(key.referred) &&
            key.referringColumn == key.referredColumn.toLatin1())
            continue;
        found.keys.append(key);
    }
    found.triggers = triggers.inFiringOrder();
    return found;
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
