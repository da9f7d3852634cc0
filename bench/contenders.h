// The ways to rename a code across an installation that the benchmark times against each other,
// each on its own fresh copy of the same database.
#pragma once

#include "fixture/synthetic_shop.h"

#include <QString>

namespace vondal::bench {

struct Target {
    QString database; // what the connections file and isql are given: a path or host/port:path
    QString password; // empty for the embedded engine
};

struct Contender {
    QString name;
    // Runs once against the target and returns the seconds it took.
    double (*run)(const Target &target, const fixture::ShopShape &shape);
    bool renames; // false for the lower bound, which only reads
};

// Ours, the by-hand ways (isql with one commit and with a commit per table, one execute block),
// the one-read bound (a count per table and column), and our dry run.
enum ContenderIndex { kOurs, kIsqlOneCommit, kIsqlCommitEach, kExecuteBlock, kCountOnly, kOursDryRun, kContenderCount };
extern const Contender kContenders[kContenderCount];
constexpr const char *kNewCode = "NEW01";

// The command line's batch rename of every batch code of the shape, batchOldCode(k) to
// batchNewCode(k), its checks against the database included.
extern const Contender kBatchContender;
QString batchNewCode(int number); // "R0001", ...

// One rename over every database in one distributed transaction with its two-phase commit, the
// checks of every database included and every member detached at the end, as the command line
// does; returns the seconds it took.
double oursChain(const QList<Target> &databases, const fixture::ShopShape &shape);

// Counts of the old and the new code (the batch's codes, for a batch shape) over every code
// column of the synthetic tables.
struct CodeCounts {
    long long oldCode = 0, newCode = 0;
};
CodeCounts countCodes(const Target &target, const fixture::ShopShape &shape);

} // namespace vondal::bench
