#include "rename_checks.h"

#include "messages.h"
#include "pair_checks.h"
#include "refusal.h"

#include <algorithm>

namespace vondal::rename {
namespace {

using Kind = PairProblem::Kind;

// The first of the problems whose kind is among `kinds`, in the order the kinds are given: one
// pair is refused with one warning.
const PairProblem *firstOf(const QList<PairProblem> &problems, std::initializer_list<Kind> kinds)
{
    for (const Kind kind : kinds)
        for (const PairProblem &problem : problems)
            if (problem.kind == kind)
                return &problem;
    return nullptr;
}

QString windowWords(Kind kind)
{
    switch (kind) {
    case Kind::BlankNew:
        return messages::newCodeBlank();
    case Kind::ControlInNew:
        return messages::newCodeControl();
    case Kind::NewInUse:
        return messages::newCodeInUseOnRun();
    default:
        return messages::oldCodeMissing();
    }
}

void refuseFirstOf(const QList<PairProblem> &problems, std::initializer_list<Kind> kinds)
{
    if (const PairProblem *problem = firstOf(problems, kinds)) {
        PairProblem refused = *problem;
        refused.text = windowWords(problem->kind);
        throw Refusal({refused}, refused.text);
    }
}

} // namespace

void refuseNewCodeAlone(const CodePair &pair)
{
    refuseFirstOf(problemsOf({pair}), {Kind::BlankNew, Kind::ControlInNew});
}

void checkCodesInDatabase(db::LookupChannel &lookup, const CodePair &pair)
{
    const QList<PairInDatabase> found = lookUpPairs(lookup, {pair});
    // Renaming from a code nobody holds would rewrite unrelated rows (an empty code matches every
    // empty EMPLOYEE_ID and CHG_USER).
    refuseFirstOf(problemsOf({pair}, &found), {Kind::NewInUse, Kind::BlankOld, Kind::OldMissing});
}

} // namespace vondal::rename
