// Runs the statements of several connections in one transaction that spans their databases and
// ends with Firebird's two-phase commit: prepare() makes every database promise to commit and
// keep a description of the transaction, commit() then commits it in each. Leaving the block
// before commit() rolls it back everywhere. A program that ends between the two phases leaves
// the transaction in limbo in the databases that had not committed it yet; the description
// names it for whoever resolves it.
//
// Each database's part is a transaction of its own connection, started, prepared, committed and
// rolled back on all of them at once, so that a transaction over many distant databases costs
// about the round trips of one: the first connection's part commits before any other.
#pragma once

#include "sql_connection.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace vondal::db {

class DistributedScope {
  public:
    // Opens every connection; raises DbError when one cannot be opened or its part cannot
    // start. Each database takes part on one snapshot, with its section's own lock waiting, and
    // without an undo log: the run stands or falls as a whole.
    // How the first connection's part is kept apart: it always commits before any other; `Outermost`
    // also prepares it before any other and rolls it back after every other, and only when every
    // other rolled back. Whoever finds a part in limbo can then tell from the first part alone:
    // out of limbo, it was committed.
    enum class FirstPart { CommitsFirst, Outermost };
    explicit DistributedScope(const QList<SqlConnection *> &connections, FirstPart firstPart = FirstPart::CommitsFirst);
    ~DistributedScope();
    DistributedScope(const DistributedScope &) = delete;
    DistributedScope &operator=(const DistributedScope &) = delete;

    // Called, from any thread, as each part is done with a phase.
    using PartDone = std::function<void()>;

    // Raises the first failed part's DbError, in the connections' order.
    void prepare(const QByteArray &description, const PartDone &partDone = {});
    // Rolls every part back at once, prepared or not (an outermost first part after the others). A
    // part whose rollback fails stays prepared, in limbo, for the recovery (which finds no commit and
    // rolls it back), as does a prepared part whose connection was lost; raises the first failure's
    // DbError.
    void rollBack();
    // Commits the first connection's part, then the others. After a failure the parts not
    // committed stay prepared, in limbo, for the recovery; raises the first failure's DbError.
    void commit(const PartDone &partDone = {});

  private:
    void leave() noexcept;
    void rollBackEveryPart() noexcept;
    // Rolls back or, failing that, abandons part i; true when it was rolled back.
    bool rollBackPart(qsizetype i) noexcept;
    // The same, raising the failure as DbError, and a connection lost after the prepare as one too.
    void rollBackPartOrRaise(qsizetype i);
    // Raises what failed in the parts, as DbError of each part's own connection.
    void raiseFirstFailure(const std::vector<std::exception_ptr> &errors);

    QList<SqlConnection *> connections_;
    FirstPart firstPart_;
    bool prepared_ = false;
    std::vector<std::unique_ptr<driver::Transaction>> parts_; // in the connections' order
};

} // namespace vondal::db
