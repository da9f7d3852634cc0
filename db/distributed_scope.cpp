#include "distributed_scope.h"

#include "at_once.h"
#include "db_error.h"

#include <algorithm>
#include <atomic>

namespace vondal::db {

DistributedScope::DistributedScope(const QList<SqlConnection *> &connections, FirstPart firstPart)
    : connections_(connections), firstPart_(firstPart), parts_(static_cast<size_t>(connections.size()))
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
    const auto rollBackOne = [&](qsizetype i) {
        if (parts_[i])
            (void)rollBackPart(i);
        connections_.at(i)->leaveDistributed();
        connections_.at(i)->dropIfLost();
    };
    if (firstPart_ == FirstPart::CommitsFirst) {
        (void)atOnce(connections_.size(), rollBackOne);
        return;
    }
    std::atomic<bool> othersRolledBack = true;
    (void)atOnce(connections_.size() - 1, [&](qsizetype i) {
        if (parts_[i + 1] && !rollBackPart(i + 1))
            othersRolledBack = false;
        connections_.at(i + 1)->leaveDistributed();
        connections_.at(i + 1)->dropIfLost();
    });
    if (othersRolledBack) {
        rollBackOne(0);
        return;
    }
    if (parts_[0]) {
        parts_[0]->abandon(); // in limbo if prepared, for the recovery to roll back everywhere
        parts_[0].reset();
    }
    connections_.at(0)->leaveDistributed();
    connections_.at(0)->dropIfLost();
}

bool DistributedScope::rollBackPart(qsizetype i) noexcept
{
    try {
        rollBackPartOrRaise(i);
        return true;
    } catch (...) {
        // A database that cannot be reached rolls its part back by itself, unless the part was
        // prepared: then it waits in limbo for its resolution.
        return false;
    }
}

void DistributedScope::rollBackPartOrRaise(qsizetype i)
{
    driver::Transaction *part = parts_[i].get();
    try {
        part->rollback();
    } catch (const driver::DriverError &error) {
        part->abandon();
        parts_[i].reset();
        connections_.at(i)->failDistributed(error);
    }
    parts_[i].reset();
    // The client library reports no failure for a rollback it could not send: a prepared part
    // that the server never heard rolled back waits in limbo all the same.
    if (prepared_) {
        connections_.at(i)->dropIfLost();
        if (!connections_.at(i)->connected())
            throw DbError(QStringLiteral("%1: the connection was lost before the rollback reached its database, "
                                         "whose part may wait in limbo")
                              .arg(connections_.at(i)->connectionName()),
                          DbError::Cause::ConnectionLost);
    }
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
    prepared_ = true; // from now on a part may be prepared, whatever the answers say
    const std::string text = description.toStdString();
    const auto prepareOne = [&](qsizetype i) {
        try {
            parts_[i]->prepare(text);
        } catch (const driver::DriverError &error) {
            connections_.at(i)->failDistributed(error);
        }
        if (partDone)
            partDone();
    };
    if (firstPart_ == FirstPart::CommitsFirst) {
        raiseFirstFailure(atOnce(connections_.size(), prepareOne));
        return;
    }
    raiseFirstFailure(atOnce(1, prepareOne));
    raiseFirstFailure(atOnce(connections_.size() - 1, [&](qsizetype i) { prepareOne(i + 1); }));
}

void DistributedScope::rollBack()
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(connections_.size()));
    const auto rollBackOne = [&](qsizetype i) {
        try {
            rollBackPartOrRaise(i);
        } catch (...) {
            errors[static_cast<size_t>(i)] = std::current_exception();
        }
    };
    if (firstPart_ == FirstPart::CommitsFirst) {
        (void)atOnce(connections_.size(), rollBackOne);
    } else {
        (void)atOnce(connections_.size() - 1, [&](qsizetype i) { rollBackOne(i + 1); });
        if (std::none_of(errors.begin(), errors.end(), [](const std::exception_ptr &error) { return bool(error); })) {
            rollBackOne(0);
        } else {
            parts_[0]->abandon(); // in limbo, for the recovery to roll back everywhere
            parts_[0].reset();
        }
    }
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
