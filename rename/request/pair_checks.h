// The checks of the codes to rename, one policy for one pair and many, in every mode: first the
// codes alone, then against a database's EMPLOYEE (before the rename's transaction and again
// inside it, since another program may change EMPLOYEE in between). Each problem has a kind, by
// which a front end knows what to do about it, and a text naming its codes.
#pragma once

#include "db/lookup_channel.h"
#include "rename_request.h"

#include <optional>

namespace vondal::rename {

struct PairProblem {
    enum class Kind {
        NoPair,
        Malformed, // a batch line that is not valid UTF-8 or not two fields
        BlankOld,
        BlankNew,
        ControlInOld,
        ControlInNew,
        OldTwice,     // the same old code on two lines
        NewTwice,     // the same new code on two lines
        ChainOrSwap,  // a line's old code is another line's new code
        OldMissing,   // no EMPLOYEE row holds the old code
        NewInUse,     // an EMPLOYEE row holds the new code
        SameEmployee, // two old codes that the database compares as equal
        // Of a run over several databases:
        SameDatabase,       // two sections reach one database
        InLimbo,            // a database holds an earlier run's transaction in limbo
        NotAnswered,        // a database could not be asked; the text is its error
        OldMissingAnywhere, // no database's EMPLOYEE holds the old code
        // Of finishing a run:
        OldHeldAgain, // an EMPLOYEE row holds the run's old code again
        NewNotHeld,   // no EMPLOYEE row holds the run's new code any more
    };
    int line = 0;
    Kind kind = Kind::NoPair;
    QString text;
    QString database = {}; // a run over several databases: the member's section; empty for the whole run
};

// Problems in the order of their lines (a problem of no line first), each line's in the order found.
void sortByLine(QList<PairProblem> &problems);

// True when nothing but blanks and control characters is left once they are trimmed.
bool isBlankCode(const QString &code);
bool hasControlCharacter(const QString &code);

// The problems of the codes alone, in line order: no pair at all, a blank code, a control
// character, a code twice, chains and swaps.
QList<PairProblem> checkPairs(const QList<CodePair> &pairs);

// What one database's EMPLOYEE says of each pair, in the pairs' order.
struct PairInDatabase {
    std::optional<QString> oldHeldAs; // the old code as EMPLOYEE stores it, when an employee holds it
    bool newInUse = false;
};
QList<PairInDatabase> lookUpPairs(db::LookupChannel &lookup, const QList<CodePair> &pairs);

// The problems that a database shows, in line order: a new code in use, two old codes the
// database holds as one, and, when each old code must be held there, one that is not.
QList<PairProblem> problemsInDatabase(const QList<CodePair> &pairs, const QList<PairInDatabase> &found,
                                      bool oldMustBeHeld);

// The policy whole: the codes' own problems and, once a database has answered (`found`), its
// own, in line order. Every mode asks it before its transaction and again inside it.
QList<PairProblem> problemsOf(const QList<CodePair> &pairs, const QList<PairInDatabase> *found = nullptr,
                              bool oldMustBeHeld = true);

// The problems of finishing a run's pairs in a database: an old code that an employee holds again,
// a new code that none holds any more. In the pairs' order.
QList<PairProblem> problemsOfFinishing(const QList<CodePair> &pairs, const QList<PairInDatabase> &found);
// Raises Refusal with every one of them, a line each.
void checkFinishInDatabase(db::LookupChannel &lookup, const QList<CodePair> &pairs);

// The checks of one pair of codes before and inside its rename, or before counting what it would
// change: a refusal is raised as Refusal, its problem's text in the window's own words.

// Refuses a blank new code and one holding a control character; needs no database.
void refuseNewCodeAlone(const CodePair &pair);
// Refuses a new code that some employee holds and an old code that none holds (or a blank one).
void checkCodesInDatabase(db::LookupChannel &lookup, const CodePair &pair);

} // namespace vondal::rename
