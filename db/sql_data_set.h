// A query on the connection: its text and bound values, run as a whole.
#pragma once

#include "sql_connection.h"

namespace vondal::db {

class SqlDataSet {
  public:
    explicit SqlDataSet(SqlConnection &connection) : connection_(connection) {}

    void setCommandText(const QString &sql, const QStringList &params)
    {
        commandText_ = sql;
        params_ = params;
    }
    std::vector<driver::Row> fetchAll() { return connection_.query(commandText_, params_); }
    SqlConnection &connection() const { return connection_; }

  private:
    SqlConnection &connection_;
    QString commandText_;
    QStringList params_;
};

} // namespace vondal::db
