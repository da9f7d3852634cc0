/*
 * Finds what is wrong with pairs of old and new codes, in two stages: checkPairs judges the codes
 * by themselves, and problemsInDatabase judges them by what lookUpPairs read from EMPLOYEE. Both
 * give lists in line order, so a batch can report everything at once. A single pair goes through
 * the same checks, but refuseNewCodeAlone and checkCodesInDatabase pick one problem by kind and
 * throw it as a Refusal. Pairs and their database answers are matched by index alone, so both
 * lists must keep the same length and order.
 */
#include "pair_checks.h"

#include "employee_lookup.h"
#include "messages.h"
#include "refusal.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace vondal::rename {
namespace {

using Kind = PairProblem::Kind;

// Adds at most one problem per code. Blank is tested first, so a code that is a lone tab is
// reported as blank and not also as a control character.
void checkCode(QList<PairProblem> &problems, const CodePair &pair, bool old)
{
    const QString &code = old ? pair.oldCode : pair.newCode;
    if (isBlankCode(code))
        problems.append({pair.line, old ? Kind::BlankOld : Kind::BlankNew,
                         old ? QCoreApplication::translate("rename", "原員工代號是空白..!")
                             : QCoreApplication::translate("rename", "新員工代號是空白..!")});
    else if (hasControlCharacter(code))
        problems.append({pair.line, old ? Kind::ControlInOld : Kind::ControlInNew,
                         old ? QCoreApplication::translate("rename", "原員工代號含有控制字元..!")
                             : QCoreApplication::translate("rename", "新員工代號含有控制字元..!")});
}

// Duplicates, and codes that are one line's old and another's new: a chain or a swap cannot be
// renamed in one pass without a code in between.
void checkAcrossPairs(QList<PairProblem> &problems, const QList<CodePair> &pairs)
{
    // Each maps a code, compared exactly, to the first line that gives it; later lines never
    // overwrite it, so messages point back to the first use.
    QHash<QString, int> oldAt, newAt;
    for (const CodePair &pair : pairs) {
        // The same pair twice is one problem, not one for each of its codes.
        if (oldAt.contains(pair.oldCode) && oldAt.value(pair.oldCode) == newAt.value(pair.newCode, -1)) {
            problems.append({pair.line, Kind::OldTwice,
                             QCoreApplication::translate("rename", "%1,%2 這組代號也在第 %3 行..!")
                                 .arg(pair.oldCode, pair.newCode)
                                 .arg(oldAt[pair.oldCode])});
            continue;
        }
        if (oldAt.contains(pair.oldCode))
            problems.append({pair.line, Kind::OldTwice,
                             QCoreApplication::translate("rename", "原員工代號 %1 也在第 %2 行..!")
                                 .arg(pair.oldCode)
                                 .arg(oldAt[pair.oldCode])});
        else
            oldAt.insert(pair.oldCode, pair.line);
        if (newAt.contains(pair.newCode))
            problems.append({pair.line, Kind::NewTwice,
                             QCoreApplication::translate("rename", "新員工代號 %1 也在第 %2 行..!")
                                 .arg(pair.newCode)
                                 .arg(newAt[pair.newCode])});
        else
            newAt.insert(pair.newCode, pair.line);
    }
    // Needs newAt complete, hence a second loop: in "B,C" followed by "A,B", B becomes a new code
    // only on the later line. A pair whose two codes are equal is caught here too, pointing at its
    // own line.
    for (const CodePair &pair : pairs)
        if (newAt.contains(pair.oldCode))
            problems.append(
                {pair.line, Kind::ChainOrSwap,
                 QCoreApplication::translate("rename", "原員工代號 %1 是第 %2 行的新員工代號，不接受連鎖或對調..!")
                     .arg(pair.oldCode)
                     .arg(newAt[pair.oldCode])});
}

} // namespace

void sortByLine(QList<PairProblem> &problems)
{
    // Stability keeps the problems of one line in the order they were found, the old code's before
    // the new code's.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const PairProblem &a, const PairProblem &b) { return a.line < b.line; });
}

bool isBlankCode(const QString &code)
{
    // An empty code counts as blank, since all_of is true for no characters.
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() <= u' ' || c.isSpace(); });
}

bool hasControlCharacter(const QString &code)
{
    return std::any_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < u' ' || c.unicode() == 0x7f; });
}

QList<PairProblem> checkPairs(const QList<CodePair> &pairs)
{
    if (pairs.isEmpty())
        return {{0, Kind::NoPair, QCoreApplication::translate("rename", "沒有要更新的代號..!")}};
    QList<PairProblem> problems;
    QList<CodePair> wellFormed;
    for (const CodePair &pair : pairs) {
        const qsizetype before = problems.size();
        checkCode(problems, pair, true);
        checkCode(problems, pair, false);
        // An unchanged size means neither code had a problem. Only such pairs are compared with
        // each other, so two lines with blank old codes are not also called duplicates.
        if (problems.size() == before)
            wellFormed.append(pair);
    }
    checkAcrossPairs(problems, wellFormed);
    sortByLine(problems);
    return problems;
}

QList<PairInDatabase> lookUpPairs(db::LookupChannel &lookup, const QList<CodePair> &pairs)
{
    QStringList codes;
    codes.reserve(pairs.size() * 2);
    for (const CodePair &pair : pairs)
        codes << pair.oldCode << pair.newCode;
    const QList<std::optional<QString>> stored = storedCodes(lookup, codes);
    QList<PairInDatabase> found;
    found.reserve(pairs.size());
    // The codes were sent as old, new, old, new, so pair 3 finds its answers at 6 and 7. The old
    // code keeps its stored spelling, which problemsInDatabase needs to recognise one employee
    // under two spellings.
    for (qsizetype i = 0; i < pairs.size(); ++i)
        found.append({stored[2 * i], stored[2 * i + 1].has_value()});
    return found;
}

QList<PairProblem> problemsInDatabase(const QList<CodePair> &pairs, const QList<PairInDatabase> &found,
                                      bool oldMustBeHeld)
{
    QList<PairProblem> problems;
    // Two old codes that differ here but that the code column's collation (or its trailing
    // blanks) makes equal name one employee: the second would find nothing left to rename.
    QHash<QString, qsizetype> heldBy; // the stored code, and the first pair that names it
    QSet<QString> newCodes;

    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const CodePair &pair = pairs[i];
        // A new code in use is said on the first line that gives it; the others say they repeat it.
        const bool repeated = newCodes.contains(pair.newCode);
        newCodes.insert(pair.newCode);
        if (found[i].newInUse && !repeated)
            problems.append(
                {pair.line, Kind::NewInUse,
                 QCoreApplication::translate("rename", "新員工代號 %1 已存在於目前資料中..!").arg(pair.newCode)});
        if (!found[i].oldHeldAs) {
            if (oldMustBeHeld)
                problems.append({pair.line, Kind::OldMissing,
                                 QCoreApplication::translate("rename", "原員工代號 %1 不存在..!").arg(pair.oldCode)});
            continue;
        }
        const QString &held = *found[i].oldHeldAs;
        if (!heldBy.contains(held)) {
            heldBy.insert(held, i);
            continue;
        }
        // The same code twice is said once, by the pairs' own check.
        const CodePair &first = pairs[heldBy[held]];
        if (first.oldCode != pair.oldCode)
            problems.append(
                {pair.line, Kind::SameEmployee,
                 QCoreApplication::translate("rename", "原員工代號 %1 與第 %2 行的原員工代號是同一位員工（%3）..!")
                     .arg(pair.oldCode)
                     .arg(first.line)
                     .arg(held)});
    }
    sortByLine(problems);
    return problems;
}

QList<PairProblem> problemsOf(const QList<CodePair> &pairs, const QList<PairInDatabase> *found, bool oldMustBeHeld)
{
    QList<PairProblem> problems = checkPairs(pairs);
    // A null `found` means the database has not been asked; an empty list would instead break the
    // match by index.
    if (found) {
        problems += problemsInDatabase(pairs, *found, oldMustBeHeld);
        sortByLine(problems);
    }
    return problems;
}

namespace {

using Kind = PairProblem::Kind;

// The first of the problems whose kind is among `kinds`, in the order the kinds are given: one
// pair is refused with one warning.
const PairProblem *firstOf(const QList<PairProblem> &problems, std::initializer_list<Kind> kinds)
{
    // Kinds are the outer loop, so their order decides, not the problems' order. The pointer
    // returned points into `problems` and lasts only as long as that list.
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
    // BlankOld and OldMissing both end here: for a single pair, a blank old code is worded as one
    // that does not exist.
    default:
        return messages::oldCodeMissing();
    }
}

void refuseFirstOf(const QList<PairProblem> &problems, std::initializer_list<Kind> kinds)
{
    // Problems of kinds not listed are passed over, and the function then returns normally.
    if (const PairProblem *problem = firstOf(problems, kinds)) {
        PairProblem refused = *problem;
        refused.text = windowWords(problem->kind);
        throw Refusal({refused}, refused.text);
    }
}

} // namespace

void refuseNewCodeAlone(const CodePair &pair)
{
    // Asks nothing of the database. A blank old code is found here as well but not listed, so its
    // refusal waits for checkCodesInDatabase.
    refuseFirstOf(problemsOf({pair}), {Kind::BlankNew, Kind::ControlInNew});
}

void checkCodesInDatabase(db::LookupChannel &lookup, const CodePair &pair)
{
    const QList<PairInDatabase> found = lookUpPairs(lookup, {pair});
    // Renaming from a code nobody holds would rewrite unrelated rows (an empty code matches every
    // empty EMPLOYEE_ID and CHG_USER).
    refuseFirstOf(problemsOf({pair}, &found), {Kind::NewInUse, Kind::BlankOld, Kind::OldMissing});
}

QList<PairProblem> problemsOfFinishing(const QList<CodePair> &pairs, const QList<PairInDatabase> &found)
{
    // The reverse of problemsInDatabase: here EMPLOYEE must already hold the new code and no
    // longer the old one. One pair can fail both ways and then adds two problems.
    QList<PairProblem> problems;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const CodePair &pair = pairs[i];
        if (found[i].oldHeldAs)
            problems.append(
                {pair.line, PairProblem::Kind::OldHeldAgain,
                 QCoreApplication::translate("rename", "原員工代號 %1 又是一位員工的代號，不能再把資料改為 %2..!")
                     .arg(pair.oldCode, pair.newCode)});
        if (!found[i].newInUse)
            problems.append(
                {pair.line, PairProblem::Kind::NewNotHeld,
                 QCoreApplication::translate("rename", "新員工代號 %1 已不屬於任何員工，不能把資料改為它..!")
                     .arg(pair.newCode)});
    }
    return problems;
}

void checkFinishInDatabase(db::LookupChannel &lookup, const QList<CodePair> &pairs)
{
    const QList<PairProblem> problems = problemsOfFinishing(pairs, lookUpPairs(lookup, pairs));
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const PairProblem &problem : problems)
        lines << problem.text;
    // Unlike the single-pair checks, this refuses with every problem at once, one per line of
    // text.
    throw Refusal(problems, lines.join(u'\n'));
}

} // namespace vondal::rename
