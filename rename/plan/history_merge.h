// Rows that already hold a new code: an employee long gone whose code is given again. Renamed, the
// old employee's rows and the new holder's read as one person's, and nothing can part them again,
// so the rename goes on only when the operator says the merge is meant.
#pragma once

#include "code_equality.h"
#include "db/channels.h"
#include "key_consequences.h"
#include "rename/request/rename_request.h"
#include "rename_plan.h"

#include <QMap>

namespace vondal::rename {

struct HistoryMerge {
    QString database; // a run over several databases: the member's section
    int line = 0;     // the pair's batch line
    QString oldCode;
    QString newCode;
    QString column;
    QByteArray table; // as the catalog holds it
    quint64 rows = 0; // holding the new code already
    // Rows that already hold the new code; or, in a run that takes another back, rows of the old
    // code beyond those that run gave it, which took the code since.
    enum class Kind { NewCodeHeld, TakenSince } kind = Kind::NewCodeHeld;
};

// What a pass's statements found (BlockWork), per table of the pass by position: the rows renamed,
// or in a forecast to be renamed, and the rows already holding each pair's new code (by the pair's
// index; none where there are none).
struct PassRows {
    QList<quint64> rows;
    QList<QMap<qsizetype, quint64>> newCodeByPair;

    // Nothing found yet in a pass of `tables` tables.
    explicit PassRows(qsizetype tables = 0) : rows(tables, 0), newCodeByPair(tables) {}
    // A statement's answer for the table at `position`.
    void add(qsizetype position, quint64 found, const QMap<qsizetype, quint64> &newCode)
    {
        rows[position] += found;
        for (auto [pair, held] : newCode.asKeyValueRange())
            newCodeByPair[position][pair] += held;
    }
};

// Per pass, per table: whether the statements that rename count its rows of a new code as they
// were before the run. Not where the run may have written a new code there before its statement
// reads the table (a key's ON UPDATE action, a trigger of a table renamed before or of the table
// itself), nor where a pair is left out of the statement: those are counted before the passes.
using CountedByPasses = QList<QList<bool>>;
CountedByPasses countedByPasses(const QList<PlannedPass> &passes, const QList<KeyOnCode> &keys);

// In the caller's transaction: per table and column the rename changes, or leaves out for an old
// code it cannot hold though it can hold the new, the rows that hold each pair's new code (one
// request for every table, then one for the tables that have any), but for the tables `skipped`.
QList<HistoryMerge> findHistoryMerges(db::Channels &channels, const QList<PlannedPass> &passes,
                                      const QList<CodePair> &pairs, const CodeEqualities &equalities,
                                      const CountedByPasses *skipped = nullptr);

// What the merges are decided by, learnt before the passes.
struct MergeGrounds {
    CodeEqualities equalities;
    QList<KeyOnCode> keys;
    CountedByPasses counted;
    QList<HistoryMerge> countedBefore; // in the tables the passes do not count
};

// For a run that takes another back: per table and column it renames, the rows of the old codes
// beyond those `rowsGiven` says the run taken back gave them: with `found`, the rows the statements
// renamed in the tables `counted` by the passes; without, a count of the others, in the caller's
// transaction. A column whose key (among `keys`) follows another's code through ON UPDATE CASCADE
// is passed by: its rows refer to the employee's own row, and follow it back.
QList<HistoryMerge> findRowsTakenSince(db::Channels &channels, const QList<PlannedPass> &passes,
                                       const QList<CodePair> &pairs, const RowsGiven &rowsGiven,
                                       const QList<KeyOnCode> &keys, const CountedByPasses &counted,
                                       const QList<PassRows> *found);

// The grounds, with the merges in the tables the passes do not count, counted now (before the
// passes, in the caller's transaction).
MergeGrounds mergeGroundsBefore(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                                const CodeEqualities &equalities, const QList<KeyOnCode> &keys,
                                const RowsGiven &rowsGiven);

// The merges the operator allowed, with what decides how a column compares codes: to count them
// again before the commit.
struct AllowedMerges {
    QList<HistoryMerge> merges;
    CodeEqualities equalities;
};

// The merges counted before the passes and those the passes found (`found`), and with `rowsGiven`
// the rows taken since, put to `allowMerge`, in the caller's transaction, before the commit.
// Raises SchemaRefusal when there is none to ask, MergeDeclined when the answer is no: the caller
// rolls back.
AllowedMerges decideMerges(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                           const MergeGrounds &grounds, const QList<PassRows> &found, const AllowMerge &allowMerge,
                           const RowsGiven &rowsGiven);

// Rows of a new code that others committed after the merges were counted: what findHistoryMerges
// finds now, outside the run's snapshot, wherever it finds more rows than `allowed` holds (only
// rows that hold a new code already; an empty list when there are none more). Every merge found
// is in the list, so that the operator is asked about all of them again.
QList<HistoryMerge> mergesGrownSince(db::Channels &channels, const QList<PlannedPass> &passes,
                                     const QList<CodePair> &pairs, const AllowedMerges &allowed);

// One line per merge (the first eight, then how many more), for the operator.
QStringList historyMergeLines(const QList<HistoryMerge> &merges);
// The question put to the operator: whose history would join whose, how many rows, merge or not.
QString historyMergeQuestion(const QList<HistoryMerge> &merges);

} // namespace vondal::rename
