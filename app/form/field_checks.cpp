/*
 * Looks up a code the operator has just left and, if it is refused, warns, clears the field and
 * returns the focus to it. Empty fields pass unchecked, and a lookup that throws is left to the
 * caller.
 */
#include "field_checks.h"

#include "rename/request/employee_lookup.h"
#include "rename/request/messages.h"
#include "window_texts.h"

namespace vondal::app {

void checkOldCodeOnExit(FormPort &form, db::LookupChannel &lookup)
{
    const QString code = form.oldCode();
    if (code.isEmpty())
        return;
    if (const std::optional<QString> name = rename::lookupEmployee(lookup, code)) {
        form.setEmployeeName(*name);
        return;
    }
    form.showMessage(rename::messages::oldCodeMissing(), MessageKind::Warning);
    // Cleared after the warning, so the refused code is still in its field when the message is
    // requested.
    form.setOldCode(QString());
    form.setEmployeeName(QString());
    form.focusOldCode();
}

void checkNewCodeOnExit(FormPort &form, db::LookupChannel &lookup)
{
    const QString code = form.newCode();
    if (code.isEmpty())
        return;
    // Here finding no employee is the good outcome: the code is free.
    if (!rename::lookupEmployee(lookup, code))
        return;
    form.showMessage(texts::newCodeInUseOnExit(), MessageKind::Warning);
    form.setNewCode(QString());
    form.focusNewCode();
}

} // namespace vondal::app
