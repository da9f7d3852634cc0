#include "distributed_scope.h"

#include "db_error.h"

namespace vondal::db {

DistributedScope::DistributedScope(const QList<SqlConnection *> &connections) : connections_(connections)
{
    if (connections_.isEmpty())
        throw DbError(QStringLiteral("A distributed transaction needs at least one connection"));
    std::vector<driver::Driver::DistributedPart> parts;
    for (SqlConnection *connection : connections_)
        parts.emplace_back(&connection->openAttachment(), connection->scopeOptions(false, false));
    try {
        // Every attachment of the driver library's client shares its distributed-transaction
        // coordinator, so the first connection's driver can start it for all.
        transaction_ = connections_.first()->openDriver().startDistributed(parts);
    } catch (const driver::DriverError &error) {
        fail(error);
    }
    for (qsizetype i = 0; i < connections_.size(); ++i) {
        try {
            connections_[i]->joinDistributed(*transaction_);
        } catch (...) {
            for (qsizetype j = 0; j < i; ++j)
                connections_[j]->leaveDistributed();
            transaction_.reset();
            throw;
        }
    }
}

DistributedScope::~DistributedScope()
{
    if (transaction_) {
        try {
            transaction_->rollback();
        } catch (const driver::DriverError &) {
            // A database that cannot be reached rolls its part back by itself, unless the part
            // was prepared: then it waits in limbo for its resolution.
        }
    }
    leave();
}

void DistributedScope::leave() noexcept
{
    transaction_.reset();
    for (SqlConnection *connection : connections_) {
        connection->leaveDistributed();
        connection->dropIfLost();
    }
}

void DistributedScope::prepare(const QByteArray &description)
{
    try {
        transaction_->prepare(description.toStdString());
    } catch (const driver::DriverError &error) {
        fail(error);
    }
}

void DistributedScope::commit()
{
    try {
        transaction_->commit();
    } catch (const driver::DriverError &error) {
        // Some databases may have committed already: rolling the others back would split the
        // transaction. What is not committed stays prepared, in limbo, for the recovery.
        transaction_->abandon();
        leave();
        fail(error);
    }
    leave();
}

void DistributedScope::fail(const driver::DriverError &error)
{
    // Which database failed the client does not say; the first one's converter reads the text.
    connections_.first()->failDistributed(error);
}

} // namespace vondal::db
