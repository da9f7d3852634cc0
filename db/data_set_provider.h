// Feeds the in-memory result: runs the client's query text on its data set and hands over every
// row as the database sent it, with the converter that turns its text into the program's.
#pragma once

#include "sql_data_set.h"

namespace vondal::db {

struct ProvidedRows {
    std::vector<driver::Row> rows;
    TextCodec codec;
};

class DataSetProvider {
  public:
    explicit DataSetProvider(SqlDataSet &dataSet) : dataSet_(dataSet) {}
    ProvidedRows provide(const QString &sql, const QStringList &params);

  private:
    SqlDataSet &dataSet_;
};

} // namespace vondal::db
