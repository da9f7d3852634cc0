// After a commit, the rows that still hold a pair's old code in the columns the run renamed: the
// run worked on one snapshot, so rows that others wrote with the old code while it went (a till's
// sales) kept it whole, in every column, and are counted here to be told and finished later.
#pragma once

#include "db/channels.h"
#include "outcome.h"
#include "rename/passes/rename_pass.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/progress.h"

namespace vondal::rename {

// In a read-only transaction of its own, a block of tables per request, as the dry run counts;
// only the tables and columns that hold any. `database` names a chain's member, empty otherwise.
// `progress`, when given, hears how long the server has been at a table.
// None is counted when no other transaction can have written any: none was active as the run's
// began (`renamed.snapshot`), and none began until this count's.
QList<LeftBehind> countLeftBehind(db::Channels &channels, const RenamedTables &renamed, const QList<CodePair> &pairs,
                                  const QString &database = {}, Progress *progress = nullptr);

// The same, into the end of a run that committed: a count that fails is said, never raised (the
// rename stands).
void tellLeftBehind(RunEnd &end, db::Channels &channels, const RenamedTables &renamed, const QList<CodePair> &pairs,
                    const QString &database = {}, Progress *progress = nullptr);

// Adds a member's rows left behind, and why they could not be counted, to the run's end.
void addLeftBehind(RunEnd &end, const QList<LeftBehind> &rows, const QString &unread);

// What the operator reads of them: one line per table and column, and why they could not be
// counted when they could not. Empty when none is left behind.
QStringList leftBehindLines(const RunEnd &end);

} // namespace vondal::rename
