// The lookup channel (ClientDataSet1): a query's whole result held in memory, walked with a
// cursor.
#pragma once

#include "sql_connection.h"

namespace vondal::db {

class LookupChannel {
  public:
    explicit LookupChannel(SqlConnection &connection) : connection_(connection) {}
    SqlConnection &connection() const { return connection_; }

    // Discards the previous result, runs the query and stands on its first row.
    void lookup(const QString &sql, const QStringList &params = {});
    void lookup(const EncodedSql &sql, const QStringList &params = {});
    // For a statement that answers exactly one row, such as an EXECUTE BLOCK that suspends once:
    // the row comes back with the execution.
    void lookupOneRow(const EncodedSql &sql, const QStringList &params);
    void close();

    bool active() const { return result_.has_value(); }
    int recordCount() const { return result_ ? static_cast<int>(result_->rows.size()) : 0; }
    // The number of fields of the current row (0 for an empty result).
    int fieldCount() const { return recordCount() == 0 ? 0 : static_cast<int>(result_->rows[current_].size()); }
    // The field at a 0-based position of the current row; a null value gives the empty text.
    QString fieldAsString(int position) const;
    // The field's bytes exactly as the database sent them, for names read from the catalog, which
    // are identifiers rather than text in the program's code page.
    QByteArray fieldAsBytes(int position) const;
    bool eof() const { return eof_; }
    void next();

  private:
    const driver::Field &field(int position) const;

    SqlConnection &connection_;
    std::optional<QueryResult> result_;
    int current_ = 0;
    bool eof_ = true;
};

} // namespace vondal::db
