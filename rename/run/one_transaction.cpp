#include "one_transaction.h"

#include "db/transaction_scope.h"
#include "outcome.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/messages.h"
#include "rename/request/pair_checks.h"
#include "rename/run/chain_limbo.h"
#include "rename/stop/stop_request.h"
#include "rename_run.h"

#include <QCoreApplication>

#include <optional>

namespace vondal::rename {
namespace {

std::optional<db::DbError> commitReportingFailure(db::TransactionScope &transaction)
{
    try {
        transaction.commit();
    } catch (const db::DbError &error) {
        return error;
    }
    return std::nullopt;
}

enum class CommitOutcome { Committed, NotCommitted, Unknown };

// The run renamed EMPLOYEE in the same transaction as everything else, so the master table
// tells whether a commit whose answer was lost went through. One new connection is tried.
CommitOutcome readCommitOutcome(const QList<CodePair> &pairs, db::LookupChannel &lookup)
{
    try {
        int oldHeld = 0, renamed = 0;
        for (const PairInDatabase &found : lookUpPairs(lookup, pairs)) {
            oldHeld += found.oldHeldAs.has_value();
            renamed += !found.oldHeldAs && found.newInUse;
        }
        if (oldHeld == pairs.size())
            return CommitOutcome::NotCommitted;
        return renamed == pairs.size() ? CommitOutcome::Committed : CommitOutcome::Unknown;
    } catch (const db::DbError &error) {
        qWarning("%s",
                 qPrintable(QCoreApplication::translate("rename", "無法讀回更新的結果：%1").arg(error.message())));
        return CommitOutcome::Unknown;
    }
}

// A commit that failed while its connection was alive rolled back. One that lost its
// connection may have been made on the server all the same: never say "rolled back" without
// having looked.
void answerFailedCommit(const QList<CodePair> &pairs, db::Channels &channels, const db::DbError &error)
{
    if (!error.connectionLost())
        throw rolledBack(error);
    switch (readCommitOutcome(pairs, channels.lookup)) {
    case CommitOutcome::Committed:
        return;
    case CommitOutcome::NotCommitted:
        throw rolledBack(error);
    case CommitOutcome::Unknown:
        break;
    }
    throw OutcomeUnknown(error.message() + u'\n' + messages::outcomeUnknown());
}

} // namespace

void renameInOneTransaction(db::Channels &channels, const QList<CodePair> &pairs, Progress &progress,
                            const std::function<void(const std::stop_token &)> &work)
{
    RunStop stop;
    // A connection that cannot open has changed nothing: its own text says enough.
    try {
        channels.connection.open();
    } catch (...) {
        throw NotBegun(std::current_exception());
    }
    std::optional<db::DbError> commitFailure;
    try {
        try {
            // The run stands or falls as a whole, so the engine needs no undo log of every row.
            db::TransactionScope transaction(channels.connection, db::TransactionScope::UndoLog::Skipped);
            {
                const CancelOnStop watch(stop.token(), channels.connection);
                try {
                    work(stop.token());
                    throwIfStopped(stop.token());
                } catch (...) {
                    if (stop.stopped())
                        progress.rollingBack();
                    throw;
                }
            }
            commitFailure = commitReportingFailure(transaction);
        } catch (const SchemaRefusal &) {
            throw; // its text says what was refused; the scope has rolled back whatever ran
        } catch (const db::DbError &error) {
            // A statement that a stop cancelled fails: the run was stopped, not broken.
            throwIfStopped(stop.token());
            throw withLimboHint(rolledBack(error), channels);
        }
    } catch (const Interrupted &) {
        // Rolled back; the connection is closed too, so that the engine is done with the database
        // (an embedded one writes out what the run left in its cache) before the stop is said:
        // the program then ends at once.
        channels.connection.close();
        throw;
    }
    if (commitFailure)
        answerFailedCommit(pairs, channels, *commitFailure);
}

} // namespace vondal::rename
