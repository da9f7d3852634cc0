// Finishing a run (--finish RUN): the rows that others wrote with its old codes while it went, or
// since, moved to its new codes. Which run, and whether it can be finished; the finish itself is a
// rename of the run's own pairs, in the database it changed, with checks of its own (each old code
// nobody's, each new code an employee's).
#pragma once

#include "rename/journal/journal.h"
#include "rename/request/rename_request.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace vondal::cli {

struct FinishPlan {
    QString id;                    // the run finished
    QStringList sections;          // its database, or its chain's databases
    QList<rename::CodePair> pairs; // its pairs, as they were
};

// The plan for the attempt among the journal's records (oldest first), or why it cannot be
// finished: a run that did not end renamed, an undo, one recorded without its section, or one whose
// codes a later run renamed (its own finishes aside). A chain's run is finished over its chain.
std::variant<FinishPlan, QString> planFinish(const QList<rename::JournalRecord> &records,
                                             const QList<rename::JournalRecord> &attempt);

} // namespace vondal::cli
