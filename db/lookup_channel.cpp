/*
 * Holds the answer of one query at a time and steps through its rows. Each lookup replaces the
 * previous answer and starts at the first row, with eof_ set at once when there are no rows.
 */
#include "lookup_channel.h"

#include "db_error.h"

namespace vondal::db {

void LookupChannel::lookup(const QString &sql, const QStringList &params)
{
    // Closing first means that a query that throws leaves the channel closed and at its end, not
    // showing the previous rows.
    close();
    result_ = connection_.query(sql, params);
    eof_ = result_->rows.empty();
}

void LookupChannel::lookup(const EncodedSql &sql, const QStringList &params)
{
    close();
    result_ = connection_.query(sql, params);
    eof_ = result_->rows.empty();
}

void LookupChannel::lookupOneRow(const EncodedSql &sql, const QStringList &params)
{
    close();
    result_ = connection_.query(sql, params, SqlConnection::Answer::OneRow);
    eof_ = result_->rows.empty();
}

void LookupChannel::close()
{
    result_.reset();
    current_ = 0;
    eof_ = true;
}

const driver::Field &LookupChannel::field(int position) const
{
    if (recordCount() == 0)
        throw DbError(QStringLiteral("ClientDataSet1: Cannot perform this operation on a closed or empty dataset"));
    const driver::Row &row = result_->rows[current_];
    if (position < 0 || position >= static_cast<int>(row.size()))
        throw DbError(QStringLiteral("ClientDataSet1: Field index out of range"));
    // The reference points into the held result, so it lasts only until the next lookup or close.
    return row[position];
}

QString LookupChannel::fieldAsString(int position) const
{
    const driver::Field &value = field(position);
    // SQL NULL reads as an empty string, just as empty text does.
    return value ? result_->codec.decode(QByteArray::fromStdString(*value)) : QString();
}

QByteArray LookupChannel::fieldAsBytes(int position) const
{
    const driver::Field &value = field(position);
    return value ? QByteArray::fromStdString(*value) : QByteArray();
}

void LookupChannel::next()
{
    // With three rows, the third call leaves current_ at 2 and sets eof_.
    if (current_ + 1 < recordCount())
        ++current_;
    else
        eof_ = true; // moving past the last row keeps it current
}

} // namespace vondal::db
