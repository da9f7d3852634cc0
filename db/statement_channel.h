// The statement channel (SQLQuery1): a statement without a result, prepared afresh and executed.
#pragma once

#include "sql_connection.h"

namespace vondal::db {

class StatementChannel {
  public:
    explicit StatementChannel(SqlConnection &connection) : connection_(connection) {}
    // Returns the number of rows the statement changed.
    std::uint64_t execute(const QString &sql, const QStringList &params = {})
    {
        return connection_.execute(sql, params);
    }
    std::uint64_t execute(const EncodedSql &sql, const QStringList &params = {})
    {
        return connection_.execute(sql, params);
    }

  private:
    SqlConnection &connection_;
};

} // namespace vondal::db
