#include "write_access.h"

#include "rename/sql/rename_statement.h"
#include "table_discovery.h"

#include <QCoreApplication>

namespace vondal::rename {

const char *const WriteAccess::kAdministrator =
    "IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_USER = MON$OWNER OR CURRENT_ROLE = 'RDB$ADMIN', 1, 0)";
// With transaction 120 running, an oldest active of 120 gives 1 and an oldest active of 115 gives
// 0.
const char *const WriteAccess::kAloneAtStart = "IIF(MON$OLDEST_ACTIVE >= CURRENT_TRANSACTION, 1, 0)";
// A table's owner holds its privileges as grants of its own, so the grants say everything.
const char *const WriteAccess::kGrantsCondition =
    "RDB$PRIVILEGE = 'U' AND RDB$OBJECT_TYPE = 0 "
    "AND ((RDB$USER_TYPE = 8 AND RDB$USER IN (CURRENT_USER, 'PUBLIC')) "
    "OR (RDB$USER_TYPE = 13 AND RDB$USER = CURRENT_ROLE)) "
    "AND (RDB$FIELD_NAME IS NULL OR RDB$FIELD_NAME IN ('EMPLOYEE_ID', 'CHG_USER'))";

WriteAccess WriteAccess::read(db::LookupChannel &lookup)
{
    WriteAccess access;
    // One row, which comes back with the execution.
    lookup.lookupOneRow(db::EncodedSql{QByteArray("SELECT MON$READ_ONLY, CURRENT_USER, ") + kAdministrator +
                                       ", CURRENT_TRANSACTION, " + kAloneAtStart + " FROM MON$DATABASE"},
                        {});
    // The field numbers follow the order of the SELECT list above, so a field added there shifts
    // these.
    access.setStanding(lookup.fieldAsString(0).trimmed() == QStringLiteral("1"), lookup.fieldAsString(1).trimmed(),
                       lookup.fieldAsString(2).trimmed() == QStringLiteral("1"), lookup.fieldAsString(3).toLongLong(),
                       lookup.fieldAsString(4).trimmed() == QStringLiteral("1"));
    // The grant sets stay empty here, which is harmless because mayUpdate() returns before it
    // reads them.
    if (access.administrator_)
        return access;
    // A grant on the whole table has a NULL field name; COALESCE makes it the empty column that
    // addGrant() expects.
    lookup.lookup(QStringLiteral("SELECT RDB$RELATION_NAME, COALESCE(RDB$FIELD_NAME, '') FROM RDB$USER_PRIVILEGES "
                                 "WHERE ") +
                  QLatin1String(kGrantsCondition));
    for (; !lookup.eof(); lookup.next())
        access.addGrant(lookup.fieldAsBytes(0), lookup.fieldAsBytes(1));
    return access;
}

void WriteAccess::setStanding(bool readOnly, const QString &user, bool administrator, qint64 transaction,
                              bool aloneAtStart)
{
    readOnly_ = readOnly;
    user_ = user;
    administrator_ = administrator;
    transaction_ = transaction;
    aloneAtStart_ = aloneAtStart;
}

void WriteAccess::addGrant(const QByteArray &table, const QByteArray &column)
{
    const QByteArray name = unpaddedCatalogName(table), field = unpaddedCatalogName(column);
    // A grant on "STAFF  " alone is kept as "STAFF", one on its "CHG_USER  " as "STAFF.CHG_USER".
    // The same grant given to both the user and PUBLIC collapses in the set.
    if (field.isEmpty())
        wholeTables.insert(name);
    else
        columns.insert(name + '.' + field);
}

bool WriteAccess::mayUpdate(const QByteArray &table, const QString &column) const
{
    if (administrator_)
        return true;
    const QByteArray name = unpaddedCatalogName(table);
    return wholeTables.contains(name) || columns.contains(name + '.' + column.toLatin1());
}

QStringList WriteAccess::problems(const QList<std::pair<QByteArray, QString>> &columns) const
{
    // An administrator still gets the read-only line, since only the privilege check is waived. An
    // empty list means that nothing was found to stop the rename.
    QStringList problems;
    if (readOnly_)
        problems << QCoreApplication::translate("rename", "資料庫是唯讀的（read only），無法更新..!");
    for (const auto &[table, column] : columns)
        if (!mayUpdate(table, column))
            problems << QCoreApplication::translate("rename", "登入的使用者 %1 沒有更新 %2.%3 的權限（UPDATE）..!")
                            .arg(user_, readableCatalogName(table), column);
    return problems;
}

} // namespace vondal::rename
