// The lookup channel: a query's whole result held in memory, walked with a cursor.
#pragma once

#include "data_set_provider.h"

namespace vondal::db {

class ClientDataSet {
  public:
    explicit ClientDataSet(DataSetProvider &provider) : provider_(provider) {}

    // Discards the previous result, runs the query and stands on its first row.
    void lookup(const QString &sql, const QStringList &params = {});
    void close();

    bool active() const { return active_; }
    int recordCount() const { return static_cast<int>(rows_.size()); }
    // The number of fields of the current row (0 for an empty result).
    int fieldCount() const { return rows_.empty() ? 0 : static_cast<int>(rows_[current_].size()); }
    // The field at a 0-based position of the current row; a null value gives the empty text.
    QString fieldAsString(int position) const;
    // The field's bytes exactly as the database sent them, for names read from the catalog, which
    // are identifiers rather than text in the program's code page.
    QByteArray fieldAsBytes(int position) const;
    bool eof() const { return eof_; }
    void next();

  private:
    DataSetProvider &provider_;
    const driver::Field &field(int position) const;

    std::vector<driver::Row> rows_;
    std::optional<TextCodec> codec_;
    int current_ = 0;
    bool eof_ = true;
    bool active_ = false;
};

} // namespace vondal::db
