// Taking a run back (--undo RUN): which run, whether it can be, and what cannot come back. The
// undo itself is a rename of the run's pairs reversed, in the databases it changed, through the
// same checks and runners as any rename.
#pragma once

#include "rename/journal/journal.h"
#include "rename/request/rename_request.h"
#include "rename/run/dry_run.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace vondal::cli {

struct UndoPlan {
    QString id;                                           // the run taken back
    QStringList sections;                                 // its databases: one, or a chain's members
    QList<rename::CodePair> pairs;                        // its pairs reversed
    QList<rename::JournalRecord::Change> originalChanges; // what the run changed
};

// The plan for the attempt among the journal's records (oldest first), or why it cannot be taken
// back: an undo, a run that did not end renamed, one already taken back, one whose codes a later
// run renamed again, or one recorded without its section.
std::variant<UndoPlan, QString> planUndo(const QList<rename::JournalRecord> &records,
                                         const QList<rename::JournalRecord> &attempt);

// What the run's UPDATE triggers wrote, which the undo does not restore: a line per table.
QStringList triggerLines(const UndoPlan &plan);

// The rows the run gave its new codes, per database, column and table: an undo that finds more
// would move rows that took a code since, a merge the operator must allow (--merge).
rename::RowsGiven rowsGivenBy(const UndoPlan &plan);

} // namespace vondal::cli
