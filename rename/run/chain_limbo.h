// What a database keeps of this program's runs over several databases: their transactions in
// limbo, and the records of how each ended where it was resolved from limbo.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"

#include <QList>

namespace vondal::rename {

struct RunTransaction {
    qint64 id = 0;
    int state = 0; // RDB$TRANSACTION_STATE: 1 in limbo, 2 committed, 3 rolled back
    QByteArray description;
};

constexpr int kStateLimbo = 1;
constexpr int kStateCommitted = 2;
constexpr int kStateRolledBack = 3;

// This program's transactions that the database holds in limbo; `records` are its runRecords()
// when the caller has read them already.
QList<RunTransaction> runsInLimbo(db::Channels &channels);
QList<RunTransaction> runsInLimbo(db::Channels &channels, const QList<RunTransaction> &records);
// Every record of this program's runs in RDB$TRANSACTIONS (a normal commit or rollback erases
// a run's record; a resolution from limbo marks it committed or rolled back and keeps it).
QList<RunTransaction> runRecords(db::Channels &channels);

// The run may be prepared in some database and not ended there: a commit that failed part way,
// or a connection lost while its database was preparing. What is prepared stays in limbo until
// "EmpCode --recover" resolves it.
class LeftInLimbo : public db::DbError {
  public:
    using db::DbError::DbError;
};

// A run in one database that failed on rows an earlier run over several databases still holds in
// limbo: the operator needs to hear that the recovery resolves it, not only the server's words.
// The error with the line naming "EmpCode --recover" added when the database holds one of this
// program's runs in limbo; otherwise, or when that cannot be asked, the error as it is.
db::DbError withLimboHint(const db::DbError &error, db::Channels &channels);

} // namespace vondal::rename
