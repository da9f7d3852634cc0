// Runs every statement of a block in one transaction: commit() makes them permanent together;
// leaving the block any other way rolls every one of them back.
#pragma once

#include "sql_connection.h"

namespace vondal::db {

class TransactionScope {
  public:
    enum class UndoLog { Kept, Skipped };
    // UndoLog::Skipped suits a scope whose statements only ever stand or fall together: a failed
    // statement is still undone by itself, and a rollback still discards everything.
    enum class Access { ReadWrite, ReadOnly };
    explicit TransactionScope(SqlConnection &connection, UndoLog undoLog = UndoLog::Kept,
                              Access access = Access::ReadWrite)
        : connection_(connection)
    {
        connection_.beginScope(undoLog == UndoLog::Kept, access == Access::ReadOnly);
    }
    ~TransactionScope() { connection_.rollbackScope(); }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    void commit() { connection_.commitScope(); }

  private:
    SqlConnection &connection_;
};

// While it lives, an open scope's statements read what other transactions have committed by now,
// without the scope's own changes: a read-only, read-committed transaction of its own on the same
// connection. For a look, from inside a snapshot, at what others wrote since it began.
class LatestCommitted {
  public:
    explicit LatestCommitted(SqlConnection &connection) : connection_(connection) { connection_.beginAside(); }
    ~LatestCommitted() { connection_.endAside(); }
    LatestCommitted(const LatestCommitted &) = delete;
    LatestCommitted &operator=(const LatestCommitted &) = delete;

  private:
    SqlConnection &connection_;
};

} // namespace vondal::db
