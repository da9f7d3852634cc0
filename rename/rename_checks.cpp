#include "rename_checks.h"

#include "employee_lookup.h"
#include "messages.h"
#include "silent_abort.h"

namespace vondal::rename {
namespace {

[[noreturn]] void refuse(FormPort &form, const QString &warning)
{
    form.showMessage(warning, MessageKind::Warning);
    throw SilentAbort();
}

} // namespace

bool isBlankCode(const QString &code)
{
    for (QChar c : code)
        if (c.unicode() > u' ')
            return false;
    return true;
}

void refuseBlankNewCode(FormPort &form)
{
    if (isBlankCode(form.newCode()))
        refuse(form, messages::kNewCodeBlank);
}

void checkCodesInDatabase(FormPort &form, db::LookupChannel &lookup)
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

} // namespace vondal::rename
