// One rename across several databases, such as a chain's shops, each named by its section of the
// connections file: every check in every database first, then the renames of all of them in one
// transaction that Firebird commits in two phases. The recovery of a run that a crash or a lost
// connection left between the phases is in chain_recovery.h.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/pair_checks.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"
#include "rename/run/outcome.h"

#include <QList>

namespace vondal::rename {

struct ChainMember {
    QString name; // the connections file's section
    db::Channels *channels = nullptr;
};

// Its `database` names the member; empty for a problem of the whole chain.
using ChainProblem = PairProblem;

// What a run over several databases does with its pairs: renames them, or finishes an earlier run
// of them, moving the rows that others wrote with its old codes since. A finish needs each old
// code to be nobody's in every member and each new code an employee's in some member; the new
// codes' own rows are no merge.
enum class ChainWork { Rename, Finish };

// Each member whose database cannot be opened, with its connection's error. The codes are
// checked only when there is none: an old code missing from every database that answered may
// well be in one that did not.
QList<ChainProblem> unreachableMembers(QList<ChainMember> &members);
// Every problem that would stop the run, each naming its database: two sections that reach the
// same database, one that holds a transaction of an earlier run in limbo, a new code in use in
// any, an old code that no member's EMPLOYEE holds (told only when every member could be asked),
// a database that failed to answer. The codes alone are checked by checkPairs (pair_checks.h).
// A finish's problems instead of the codes': an old code an employee's again in any member, a new
// code no member's employee holds.
QList<ChainProblem> checkChain(QList<ChainMember> &members, const QList<CodePair> &pairs,
                               ChainWork work = ChainWork::Rename);

// The points of the two-phase commit, for a caller that must act on them.
class ChainObserver {
  public:
    virtual ~ChainObserver() = default;
    virtual void renamed() {}   // every database's statements ran; nothing is prepared yet
    virtual void preparing() {} // every database still answered; the prepare is next
    virtual void prepared() {}
};

// Renames the pairs in every member, both passes in each, in one distributed transaction, after
// checking again inside it (a problem then refuses the run with every problem, as does the same
// database reached twice). The member whose EMPLOYEE holds the first pair's old code takes part
// first, so the coordinator commits it first: it is the run's witness for a recovery (a finish's
// witness is the first member whose EMPLOYEE holds the first pair's new code). The members
// work at once, each on a thread of its own; the first that fails stops the others' statements.
// Any error before the prepare rolls back everywhere (its text with the rolled-back line); a stop
// ends it interrupted. Merges of histories (see planRename) are put to `allowMerge`, each naming
// its member.
RunEnd runChainRename(QList<ChainMember> &members, const QList<CodePair> &pairs, const QString &runId,
                      Progress &progress, const AllowMerge &allowMerge = {}, ChainObserver *observer = nullptr,
                      const RowsGiven &rowsGiven = {}, ChainWork work = ChainWork::Rename);

} // namespace vondal::rename
