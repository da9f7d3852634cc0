// Feeds the in-memory result: runs the client's query text on its data set and hands over every
// row, decoded to text.
#pragma once

#include "sql_data_set.h"

namespace vondal::db {

using TextRow = QList<std::optional<QString>>;  // nullopt is SQL NULL

class DataSetProvider {
public:
    explicit DataSetProvider(SqlDataSet &dataSet) : dataSet_(dataSet) {}
    QList<TextRow> provide(const QString &sql, const QStringList &params);

private:
    SqlDataSet &dataSet_;
};

}  // namespace vondal::db
