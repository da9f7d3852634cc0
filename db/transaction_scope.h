// Runs every statement of a block in one transaction: commit() makes them permanent together;
// leaving the block any other way rolls every one of them back.
#pragma once

#include "sql_connection.h"

namespace vondal::db {

class TransactionScope {
public:
    explicit TransactionScope(SqlConnection &connection) : connection_(connection) { connection_.beginScope(); }
    ~TransactionScope() { connection_.rollbackScope(); }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    void commit() { connection_.commitScope(); }

private:
    SqlConnection &connection_;
};

}  // namespace vondal::db
