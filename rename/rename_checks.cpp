#include "rename_checks.h"

#include "messages.h"
#include "pair_checks.h"
#include "silent_abort.h"

#include <algorithm>

namespace vondal::rename {
namespace {

[[noreturn]] void refuse(RunReporter &reporter, const QString &warning)
{
    reporter.showMessage(warning, MessageKind::Warning);
    throw SilentAbort();
}

bool has(const QList<PairProblem> &problems, PairProblem::Kind kind)
{
    return std::any_of(problems.begin(), problems.end(), [&](const PairProblem &p) { return p.kind == kind; });
}

} // namespace

void refuseNewCodeAlone(RunReporter &reporter, FormPort *fields, const CodePair &pair)
{
    const QList<PairProblem> problems = checkPairs({pair});
    if (has(problems, PairProblem::Kind::BlankNew))
        refuse(reporter, messages::newCodeBlank());
    if (has(problems, PairProblem::Kind::ControlInNew)) {
        if (fields)
            fields->focusNewCode();
        refuse(reporter, messages::newCodeControl());
    }
}

void checkCodesInDatabase(RunReporter &reporter, FormPort *fields, db::LookupChannel &lookup, const CodePair &pair)
{
    const QList<PairProblem> problems = problemsInDatabase({pair}, lookUpPairs(lookup, {pair}), true);
    if (has(problems, PairProblem::Kind::NewInUse)) {
        reporter.showMessage(messages::newCodeInUseOnRun(), MessageKind::Warning);
        if (fields) {
            fields->setNewCode(QString());
            fields->focusOldCode();
        }
        throw SilentAbort();
    }
    // Renaming from a code nobody holds would rewrite unrelated rows (an empty code matches
    // every empty EMPLOYEE_ID and CHG_USER).
    if (isBlankCode(pair.oldCode) || has(problems, PairProblem::Kind::OldMissing)) {
        if (fields)
            fields->focusOldCode();
        refuse(reporter, messages::oldCodeMissing());
    }
}

} // namespace vondal::rename
