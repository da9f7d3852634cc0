#include "data_set_provider.h"

namespace vondal::db {

QList<TextRow> DataSetProvider::provide(const QString &sql, const QStringList &params)
{
    dataSet_.setCommandText(sql, params);
    const std::vector<driver::Row> rows = dataSet_.fetchAll();
    const TextCodec &codec = dataSet_.connection().codec();
    QList<TextRow> result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const driver::Row &row : rows) {
        TextRow &textRow = result.emplaceBack();
        textRow.reserve(static_cast<qsizetype>(row.size()));
        for (const driver::Field &field : row)
            textRow.append(field ? std::optional<QString>(codec.decode(QByteArray::fromStdString(*field)))
                                 : std::nullopt);
    }
    return result;
}

}  // namespace vondal::db
