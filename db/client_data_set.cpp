/*
 * Keeps a query's rows in memory together with the codec that decodes their text. lookup()
 * replaces both, the field readers go through the checks in field(), and next() moves the cursor
 * until eof_ is set.
 */
#include "client_data_set.h"

#include "db_error.h"

namespace vondal::db {

void ClientDataSet::lookup(const QString &sql, const QStringList &params)
{
    // Closed first, so that a query that raises leaves the set closed and empty rather than
    // showing the old rows.
    close();
    ProvidedRows provided = provider_.provide(sql, params);
    rows_ = std::move(provided.rows);
    codec_ = std::move(provided.codec);
    current_ = 0;
    eof_ = rows_.empty();
    active_ = true;
}

void ClientDataSet::close()
{
    rows_.clear();
    codec_.reset();
    current_ = 0;
    eof_ = true;
    active_ = false;
}

const driver::Field &ClientDataSet::field(int position) const
{
    if (!active_ || rows_.empty())
        throw DbError(QStringLiteral("ClientDataSet1: Cannot perform this operation on a closed or empty dataset"));
    const driver::Row &row = rows_[current_];
    if (position < 0 || position >= static_cast<int>(row.size()))
        throw DbError(QStringLiteral("ClientDataSet1: Field index out of range"));
    return row[position];
}

QString ClientDataSet::fieldAsString(int position) const
{
    const driver::Field &value = field(position);
    // field() has refused a closed set by now, so codec_ holds a value.
    return value ? codec_->decode(QByteArray::fromStdString(*value)) : QString();
}

QByteArray ClientDataSet::fieldAsBytes(int position) const
{
    const driver::Field &value = field(position);
    return value ? QByteArray::fromStdString(*value) : QByteArray();
}

void ClientDataSet::next()
{
    // With two rows, the first call moves current_ from 0 to 1 and the second only sets eof_.
    if (current_ + 1 < static_cast<int>(rows_.size()))
        ++current_;
    else
        eof_ = true; // moving past the last row keeps it current
}

} // namespace vondal::db
