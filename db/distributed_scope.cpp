#include "distributed_scope.h"

#include "at_once.h"
#include "db_error.h"

namespace vondal::db {

DistributedScope::DistributedScope(const QList<SqlConnection *> &connections)
    : connections_(connections), parts_(static_cast<size_t>(connections.size()))
{
    if (connections_.isEmpty())
        throw DbError(QStringLiteral("A distributed transaction needs at least one connection"));
    const std::vector<std::exception_ptr> errors = atOnce(connections_.size(), [&](qsizetype i) {
        SqlConnection &connection = *connections_.at(i);
        driver::Attachment &attachment = connection.openAttachment();
        try {
            parts_[i] = attachment.startTransaction(connection.scopeOptions(false, false));
        } catch (const driver::DriverError &error) {
            connection.failDistributed(error);
        }
    });
    try {
        raiseFirstFailure(errors);
        for (qsizetype i = 0; i < connections_.size(); ++i)
            connections_.at(i)->joinDistributed(*parts_[i]);
    } catch (...) {
        rollBackEveryPart();
        leave();
        throw;
    }
}

DistributedScope::~DistributedScope()
{
    rollBackEveryPart();
    leave();
}

void DistributedScope::rollBackEveryPart() noexcept
{
    (void)atOnce(connections_.size(), [&](qsizetype i) {
        if (!parts_[i])
            return;
        try {
            parts_[i]->rollback();
        } catch (const driver::DriverError &) {
            // A database that cannot be reached rolls its part back by itself, unless the part
            // was prepared: then it waits in limbo for its resolution.
        }
        parts_[i].reset();
        connections_.at(i)->leaveDistributed();
        connections_.at(i)->dropIfLost();
    });
}

void DistributedScope::leave() noexcept
{
    for (qsizetype i = 0; i < connections_.size(); ++i) {
        parts_[i].reset();
        connections_.at(i)->leaveDistributed();
    }
}

void DistributedScope::prepare(const QByteArray &description, const PartDone &partDone)
{
    const std::string text = description.toStdString();
    raiseFirstFailure(atOnce(connections_.size(), [&](qsizetype i) {
        try {
            parts_[i]->prepare(text);
        } catch (const driver::DriverError &error) {
            connections_.at(i)->failDistributed(error);
        }
        if (partDone)
            partDone();
    }));
}

void DistributedScope::rollBack()
{
    std::vector<std::exception_ptr> errors = atOnce(connections_.size(), [&](qsizetype i) {
        try {
            parts_[i]->rollback();
            parts_[i].reset();
        } catch (const driver::DriverError &error) {
            parts_[i]->abandon();
            parts_[i].reset();
            connections_.at(i)->failDistributed(error);
        }
    });
    leave();
    for (SqlConnection *connection : connections_)
        connection->dropIfLost();
    raiseFirstFailure(errors);
}

void DistributedScope::commit(const PartDone &partDone)
{
    std::vector<char> abandoned(static_cast<size_t>(connections_.size()), 0);
    // Rolling a part back could split the transaction where another part committed: a part not
    // committed stays prepared, in limbo, for the recovery.
    const auto abandonPart = [&](qsizetype i) {
        parts_[i]->abandon();
        parts_[i].reset();
        abandoned[static_cast<size_t>(i)] = 1;
    };
    const auto commitPart = [&](qsizetype i) {
        try {
            parts_[i]->commit();
            parts_[i].reset();
        } catch (const driver::DriverError &error) {
            abandonPart(i);
            connections_.at(i)->failDistributed(error);
        }
        if (partDone)
            partDone();
    };
    std::vector<std::exception_ptr> errors = atOnce(1, commitPart);
    if (errors.front()) {
        // Without the first part's commit no other may commit: the recovery decides by it.
        for (qsizetype i = 1; i < connections_.size(); ++i)
            abandonPart(i);
    } else {
        const std::vector<std::exception_ptr> others =
            atOnce(connections_.size() - 1, [&](qsizetype i) { commitPart(i + 1); });
        errors.insert(errors.end(), others.begin(), others.end());
    }
    leave();
    for (qsizetype i = 0; i < connections_.size(); ++i)
        if (abandoned[static_cast<size_t>(i)]) // its attachment was detached with its part
            connections_.at(i)->dropIfLost();
    raiseFirstFailure(errors);
}

void DistributedScope::raiseFirstFailure(const std::vector<std::exception_ptr> &errors)
{
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace vondal::db
