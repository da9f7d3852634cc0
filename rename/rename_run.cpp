/*
 * Renames one pair: the new code is checked alone before renameInOneTransaction is called, then
 * the database checks and every table's update run inside that one call, checks first.
 */
#include "rename_run.h"

#include "one_transaction.h"
#include "rename_checks.h"
#include "rename_pass.h"

namespace vondal::rename {

void runRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair, FormPort *fields)
{
    refuseNewCodeAlone(reporter, fields, pair);
    renameInOneTransaction(reporter, channels, {pair}, [&](const RunStop &stop) {
        checkCodesInDatabase(reporter, fields, channels.lookup, pair);
        renameEveryTable(reporter, channels, {pair}, stop);
    });
}

void runRename(FormPort &form, db::Channels &channels)
{
    runRename(form, channels, {0, form.oldCode(), form.newCode()}, &form);
}

} // namespace vondal::rename
