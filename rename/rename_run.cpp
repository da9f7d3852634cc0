#include "rename_run.h"

#include "one_transaction.h"
#include "rename_checks.h"
#include "rename_pass.h"

namespace vondal::rename {

void runRename(FormPort &form, db::Channels &channels)
{
    // The codes are read from the fields once, exactly as typed, and never again.
    const CodePair pair{0, form.oldCode(), form.newCode()};
    refuseNewCodeAlone(form, pair);
    renameInOneTransaction(form, channels, {pair}, [&](const RunStop &stop) {
        checkCodesInDatabase(form, channels.lookup, pair);
        renameEveryTable(form, channels, {pair}, stop);
    });
}

} // namespace vondal::rename
