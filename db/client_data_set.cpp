#include "client_data_set.h"

#include "db_error.h"

namespace vondal::db {

void ClientDataSet::lookup(const QString &sql, const QStringList &params)
{
    close();
    rows_ = provider_.provide(sql, params);
    current_ = 0;
    eof_ = rows_.isEmpty();
    active_ = true;
}

void ClientDataSet::close()
{
    rows_.clear();
    current_ = 0;
    eof_ = true;
    active_ = false;
}

QString ClientDataSet::fieldAsString(int position) const
{
    if (!active_ || rows_.isEmpty())
        throw DbError(QStringLiteral("ClientDataSet1: Cannot perform this operation on a closed or empty dataset"));
    const TextRow &row = rows_.at(current_);
    if (position < 0 || position >= row.size())
        throw DbError(QStringLiteral("ClientDataSet1: Field index out of range"));
    return row.at(position).value_or(QString());
}

void ClientDataSet::next()
{
    if (current_ + 1 < rows_.size())
        ++current_;
    else
        eof_ = true;  // moving past the last row keeps it current
}

}  // namespace vondal::db
