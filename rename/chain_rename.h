// One rename across several databases, such as a chain's shops, each named by its section of the
// connections file: every check in every database first, then the renames of all of them in one
// transaction that Firebird commits in two phases, and the recovery of a run that a crash or a
// lost connection left between the phases.
#pragma once

#include "batch.h"
#include "db/channels.h"
#include "db/db_error.h"
#include "form_port.h"

#include <QList>

namespace vondal::rename {

struct ChainMember {
    QString name; // the connections file's section
    db::Channels *channels = nullptr;
};

struct ChainProblem {
    QString database; // the member's name
    QString text;
};

// A run's transaction is prepared everywhere with "EmpCode run <id> over <name>,<name>...".
QByteArray chainDescription(const QString &runId, const QList<ChainMember> &members);
bool isChainDescription(const QByteArray &description);

// Every problem that would stop the run, each naming its database: one that cannot be reached,
// one that holds a transaction of an earlier run in limbo, a new code in use in any, an old code
// that no member's EMPLOYEE holds.
QList<ChainProblem> checkChain(QList<ChainMember> &members, const QList<BatchPair> &pairs);

// The points of the two-phase commit, for a caller that must act on them.
class ChainObserver {
  public:
    virtual ~ChainObserver() = default;
    virtual void renamed() {} // every database's statements ran; nothing is prepared yet
    virtual void prepared() {}
};

// The commit failed after every database had promised it: what was not committed is in limbo
// until "EmpCode --recover" resolves it.
class LeftInLimbo : public db::DbError {
  public:
    using db::DbError::DbError;
};

// Renames the pairs in every member, both passes in each, in one distributed transaction; any
// error before the commit rolls back everywhere (raised with the rolled-back line). Shows
// "處理完成..!" after the commit.
void runChainRename(FormPort &form, QList<ChainMember> &members, const QList<BatchPair> &pairs, const QString &runId,
                    ChainObserver *observer = nullptr);

struct RecoveryStep {
    QString database;
    qint64 transaction = 0;
    QString description;
    bool committed = false; // otherwise rolled back
    QString undecided;      // why it was left in limbo; empty when it was resolved
};

// Resolves every transaction of this program that a member holds in limbo: a run committed in
// any member is committed in all, any other is rolled back in all. A run whose first database
// is not among the members, or cannot be reached, stays in limbo.
QList<RecoveryStep> recoverChain(QList<ChainMember> &members);

} // namespace vondal::rename
