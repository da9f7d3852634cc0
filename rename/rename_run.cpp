#include "rename_run.h"

#include "db/db_error.h"
#include "db/transaction_scope.h"
#include "employee_lookup.h"
#include "messages.h"
#include "rename_statement.h"
#include "silent_abort.h"
#include "table_discovery.h"

namespace vondal::rename {
namespace {

[[noreturn]] void refuse(FormPort &form, const QString &warning)
{
    form.showMessage(warning, MessageKind::Warning);
    throw SilentAbort();
}

void checkCodes(FormPort &form, db::ClientDataSet &lookup)
{
    if (lookupEmployee(lookup, form.newCode())) {
        form.showMessage(messages::kNewCodeInUseOnRun, MessageKind::Warning);
        form.setNewCode(QString());
        form.focusOldCode();
        throw SilentAbort();
    }
    // Renaming from a code nobody holds would rewrite unrelated rows (an empty code matches
    // every empty EMPLOYEE_ID and CHG_USER).
    if (isBlankCode(form.oldCode()) || !lookupEmployee(lookup, form.oldCode())) {
        form.focusOldCode();
        refuse(form, messages::kOldCodeMissing);
    }
}

void renamePass(FormPort &form, RenameChannels channels, CodeColumn column)
{
    findTablesHavingColumn(channels.lookup, column);
    if (channels.lookup.recordCount() == 0)
        return;
    form.setGaugeMaximum(channels.lookup.recordCount());
    form.setGaugeValue(0);
    const QString statementColumn = columnName(column);
    while (!channels.lookup.eof()) {
        form.setGaugeValue(form.gaugeValue() + 1);
        channels.statements.execute(renameStatement(channels.lookup.fieldAsString(0), statementColumn),
                                    {form.newCode(), form.oldCode()});
        channels.lookup.next();
    }
}

}  // namespace

bool isBlankCode(const QString &code)
{
    for (QChar c : code)
        if (c.unicode() > u' ')
            return false;
    return true;
}

void runRename(FormPort &form, RenameChannels channels)
{
    if (isBlankCode(form.newCode()))
        refuse(form, messages::kNewCodeBlank);
    // A connection that cannot open has changed nothing: its own text says enough.
    channels.connection.open();
    try {
        // The run stands or falls as a whole, so the engine needs no undo log of every row.
        db::TransactionScope transaction(channels.connection, db::TransactionScope::UndoLog::Skipped);
        checkCodes(form, channels.lookup);
        renamePass(form, channels, CodeColumn::EmployeeId);
        renamePass(form, channels, CodeColumn::ChangedBy);
        transaction.commit();
    } catch (const db::DbError &error) {
        throw db::DbError(error.message() + u'\n' + messages::kRolledBack);
    }
    form.showMessage(messages::kDone, MessageKind::Information);
}

}  // namespace vondal::rename
