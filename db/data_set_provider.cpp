/*
 * Runs the query to its last row, then pairs the rows with the connection's codec.
 */
#include "data_set_provider.h"

namespace vondal::db {

ProvidedRows DataSetProvider::provide(const QString &sql, const QStringList &params)
{
    dataSet_.setCommandText(sql, params);
    std::vector<driver::Row> rows = dataSet_.fetchAll();
    return {std::move(rows), dataSet_.connection().codec()};
}

} // namespace vondal::db
