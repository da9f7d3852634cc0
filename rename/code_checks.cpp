/*
 * Checks a code as its field is left, with opposite tests: the old code must belong to an
 * employee, the new one must not. A refused code is cleared and its field focused again.
 */
#include "code_checks.h"

#include "employee_lookup.h"
#include "messages.h"

namespace vondal::rename {

void checkOldCodeOnExit(FormPort &form, db::LookupChannel &lookup)
{
    const QString code = form.oldCode();
    // An empty code passes, so the user can leave the field after a refusal has cleared it.
    if (code.isEmpty())
        return;
    if (const std::optional<QString> name = lookupEmployee(lookup, code)) {
        form.setEmployeeName(*name);
        return;
    }
    form.showMessage(messages::oldCodeMissing(), MessageKind::Warning);
    form.setOldCode(QString());
    form.setEmployeeName(QString());
    form.focusOldCode();
}

void checkNewCodeOnExit(FormPort &form, db::LookupChannel &lookup)
{
    const QString code = form.newCode();
    if (code.isEmpty())
        return;
    if (!lookupEmployee(lookup, code))
        return;
    form.showMessage(messages::newCodeInUseOnExit(), MessageKind::Warning);
    form.setNewCode(QString());
    form.focusNewCode();
}

} // namespace vondal::rename
