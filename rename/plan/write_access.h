// Whether this login may change the code columns at all: a database opened read-only, or a table
// the login has no UPDATE privilege on, would stop the rename at its first statement there.
// Decided from the catalog before anything changes, as the engine grants privileges: to the user,
// to PUBLIC, or to the role the connection took; the database's owner, SYSDBA and RDB$ADMIN may
// do everything.
#pragma once

#include "db/lookup_channel.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace vondal::rename {

class WriteAccess {
  public:
    // Two requests: the database's mode and login, and the UPDATE privileges on code columns.
    static WriteAccess read(db::LookupChannel &lookup);

    // For a request of more (catalog_facts.h): expressions over MON$DATABASE for the standing,
    // and the grants' condition on RDB$USER_PRIVILEGES; what they gave, told back.
    static const char *const kAdministrator; // 1 or 0
    static const char *const kAloneAtStart;  // 1 or 0
    static const char *const kGrantsCondition;
    void setStanding(bool readOnly, const QString &user, bool administrator, qint64 transaction, bool aloneAtStart);
    // A grant's table, and its column, empty for the whole table; both as the catalog holds them.
    void addGrant(const QByteArray &table, const QByteArray &column);

    // The caller's transaction, and whether no older transaction was active as it began (the
    // database's oldest active is computed as each transaction begins: when none began since,
    // it is still the one computed for the caller's).
    qint64 transaction() const { return transaction_; }
    bool aloneAtStart() const { return aloneAtStart_; }

    bool readOnly() const { return readOnly_; }
    const QString &user() const { return user_; }
    // The table (as the catalog holds it) may have the column changed by this login.
    bool mayUpdate(const QByteArray &table, const QString &column) const;
    // What would stop a rename of these columns (table as the catalog holds it, column): the
    // database's mode, then each column the login may not update, a line each for the operator.
    QStringList problems(const QList<std::pair<QByteArray, QString>> &columns) const;

  private:
    bool readOnly_ = false;
    bool administrator_ = false;
    qint64 transaction_ = 0;
    bool aloneAtStart_ = false;
    QString user_;
    QSet<QByteArray> wholeTables; // unpadded names
    QSet<QByteArray> columns;     // "TABLE.COLUMN", unpadded
};

} // namespace vondal::rename
