/*
 * Picks out the code columns whose rows a foreign key's cascade changes by itself, and words the
 * message for a key whose effect on referring rows would stop the rename. Both decisions rest on
 * the key's update rule, compared as exact upper-case text. The functions share no state and run
 * no query: the row count and the code that does not fit are worked out by the caller.
 */
#include "key_consequences.h"

#include "rename/sql/rename_statement.h"
#include "table_discovery.h"

#include <QCoreApplication>

namespace vondal::rename {

bool isCodeColumn(const QByteArray &column)
{
    const QByteArray name = unpaddedCatalogName(column);
    return name == "EMPLOYEE_ID" || name == "CHG_USER";
}

QSet<ColumnOfTable> columnsFollowingKeys(const QList<KeyOnCode> &keys)
{
    QSet<ColumnOfTable> columns;
    // Two cascading keys on the same column leave one entry, since the set holds a pair once.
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
    // The only rule that uses misfitCode: the cascade itself would work, but the referring
    // column's type cannot hold the new code.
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
    // NO ACTION and RESTRICT end here, as does a rule not matched above, so its text is put into
    // the message.
    return QCoreApplication::translate(
               "rename", "%1 的外部鍵 %2（ON UPDATE %3）不隨更新連動，有 %4 筆資料參照原員工代號，更新會失敗..!")
        .arg(where, name, key.updateRule)
        .arg(rows);
}

} // namespace vondal::rename
