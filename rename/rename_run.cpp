#include "rename_run.h"

#include "one_transaction.h"
#include "rename_checks.h"
#include "rename_pass.h"
#include "rename_statement.h"

namespace vondal::rename {

void runRename(FormPort &form, db::Channels &channels)
{
    refuseBlankNewCode(form);
    renameInOneTransaction(form, channels, {{form.oldCode(), form.newCode()}}, [&] {
        checkCodesInDatabase(form, channels.lookup);
        // The table's name goes into the statement exactly as the catalog holds it.
        const TableRenamer renameTable = [&](const QByteArray &table, const QByteArray &column) {
            return channels.statements.execute(renameStatement(table, column), {form.newCode(), form.oldCode()});
        };
        renamePass(form, channels, CodeColumn::EmployeeId, renameTable);
        renamePass(form, channels, CodeColumn::ChangedBy, renameTable);
    });
}

} // namespace vondal::rename
