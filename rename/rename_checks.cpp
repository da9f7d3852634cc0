#include "rename_checks.h"

#include "messages.h"
#include "pair_checks.h"
#include "silent_abort.h"

#include <algorithm>

namespace vondal::rename {
namespace {

[[noreturn]] void refuse(FormPort &form, const QString &warning)
{
    form.showMessage(warning, MessageKind::Warning);
    throw SilentAbort();
}

bool has(const QList<PairProblem> &problems, PairProblem::Kind kind)
{
    return std::any_of(problems.begin(), problems.end(), [&](const PairProblem &p) { return p.kind == kind; });
}

} // namespace

void refuseNewCodeAlone(FormPort &form, const CodePair &pair)
{
    const QList<PairProblem> problems = checkPairs({pair});
    if (has(problems, PairProblem::Kind::BlankNew))
        refuse(form, messages::kNewCodeBlank);
    if (has(problems, PairProblem::Kind::ControlInNew)) {
        form.focusNewCode();
        refuse(form, messages::kNewCodeControl);
    }
}

void checkCodesInDatabase(FormPort &form, db::LookupChannel &lookup, const CodePair &pair)
{
    const QList<PairProblem> problems = problemsInDatabase({pair}, lookUpPairs(lookup, {pair}), true);
    if (has(problems, PairProblem::Kind::NewInUse)) {
        form.showMessage(messages::kNewCodeInUseOnRun, MessageKind::Warning);
        form.setNewCode(QString());
        form.focusOldCode();
        throw SilentAbort();
    }
    // Renaming from a code nobody holds would rewrite unrelated rows (an empty code matches
    // every empty EMPLOYEE_ID and CHG_USER).
    if (isBlankCode(pair.oldCode) || has(problems, PairProblem::Kind::OldMissing)) {
        form.focusOldCode();
        refuse(form, messages::kOldCodeMissing);
    }
}

} // namespace vondal::rename
