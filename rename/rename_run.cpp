#include "rename_run.h"

#include "db/db_error.h"
#include "db/transaction_scope.h"
#include "employee_lookup.h"
#include "messages.h"
#include "rename_checks.h"
#include "rename_statement.h"
#include "silent_abort.h"
#include "stop_request.h"
#include "table_discovery.h"

#include <optional>

namespace vondal::rename {
namespace {

void stopIfRequested()
{
    if (stopRequested())
        throw Interrupted();
}

void renamePass(FormPort &form, db::Channels &channels, CodeColumn column)
{
    const QList<QByteArray> tables = findTablesHavingColumn(channels.lookup, column);
    if (tables.isEmpty())
        return;
    form.setGaugeMaximum(static_cast<int>(tables.size()));
    int begun = 0;
    form.setGaugeValue(begun);
    const QByteArray statementColumn = columnName(column).toLatin1();
    for (const QByteArray &table : tables) {
        stopIfRequested();
        form.setGaugeValue(++begun);
        form.tableBegun(columnName(column), begun, static_cast<int>(tables.size()), table);
        // The table's name goes into the statement exactly as the catalog holds it.
        const quint64 rows =
            channels.statements.execute(renameStatement(table, statementColumn), {form.newCode(), form.oldCode()});
        form.tableRenamed(columnName(column), table, rows);
    }
}

db::DbError rolledBack(const db::DbError &error)
{
    return db::DbError(error.message() + u'\n' + messages::kRolledBack);
}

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
CommitOutcome readCommitOutcome(FormPort &form, db::LookupChannel &lookup)
{
    try {
        if (lookupEmployee(lookup, form.oldCode()))
            return CommitOutcome::NotCommitted;
        return lookupEmployee(lookup, form.newCode()) ? CommitOutcome::Committed : CommitOutcome::Unknown;
    } catch (const db::DbError &error) {
        qWarning("The rename's outcome could not be read back: %s", qPrintable(error.message()));
        return CommitOutcome::Unknown;
    }
}

// A commit that failed while its connection was alive rolled back. One that lost its
// connection may have been made on the server all the same: never say "rolled back" without
// having looked.
void answerFailedCommit(FormPort &form, db::Channels &channels, const db::DbError &error)
{
    if (!error.connectionLost())
        throw rolledBack(error);
    switch (readCommitOutcome(form, channels.lookup)) {
    case CommitOutcome::Committed:
        return;
    case CommitOutcome::NotCommitted:
        throw rolledBack(error);
    case CommitOutcome::Unknown:
        break;
    }
    throw OutcomeUnknown(error.message() + u'\n' + messages::kOutcomeUnknown);
}

} // namespace

void runRename(FormPort &form, db::Channels &channels)
{
    refuseBlankNewCode(form);
    // A connection that cannot open has changed nothing: its own text says enough.
    channels.connection.open();
    std::optional<db::DbError> commitFailure;
    try {
        // The run stands or falls as a whole, so the engine needs no undo log of every row.
        db::TransactionScope transaction(channels.connection, db::TransactionScope::UndoLog::Skipped);
        checkCodesInDatabase(form, channels.lookup);
        renamePass(form, channels, CodeColumn::EmployeeId);
        renamePass(form, channels, CodeColumn::ChangedBy);
        stopIfRequested();
        commitFailure = commitReportingFailure(transaction);
    } catch (const db::DbError &error) {
        throw rolledBack(error);
    }
    if (commitFailure)
        answerFailedCommit(form, channels, *commitFailure);
    form.showMessage(messages::kDone, MessageKind::Information);
}

} // namespace vondal::rename
