// Runs the statements of several connections in one transaction that spans their databases and
// ends with Firebird's two-phase commit: prepare() makes every database promise to commit and
// keep a description of the transaction, commit() then commits it in each. Leaving the block
// before commit() rolls it back everywhere. A program that ends between the two phases leaves
// the transaction in limbo in the databases that had not committed it yet; the description
// names it for whoever resolves it.
#pragma once

#include "sql_connection.h"

#include <QList>

namespace vondal::db {

class DistributedScope {
  public:
    // Opens every connection; raises DbError when one cannot be opened or the transaction cannot
    // start. All connections must use the same driver library. Each database takes part with its
    // section's own isolation and lock waiting, and without an undo log: the run stands or falls
    // as a whole.
    explicit DistributedScope(const QList<SqlConnection *> &connections);
    ~DistributedScope();
    DistributedScope(const DistributedScope &) = delete;
    DistributedScope &operator=(const DistributedScope &) = delete;

    void prepare(const QByteArray &description);
    void commit();

  private:
    void leave() noexcept;
    [[noreturn]] void fail(const driver::DriverError &error);

    QList<SqlConnection *> connections_;
    std::unique_ptr<driver::Transaction> transaction_;
};

} // namespace vondal::db
