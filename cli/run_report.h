// One run of the journal shown whole, as --history RUN prints it: its pairs, its databases, each
// change with its triggers and what was left out, the histories merged, and every record of its
// outcome.
#pragma once

#include "rename/journal/journal.h"

#include <QList>
#include <QString>

namespace vondal::cli {

// The attempts of the records whose id begins with `prefix`, compared without regard to case.
QList<QList<rename::JournalRecord>> attemptsWithId(const QList<rename::JournalRecord> &records, const QString &prefix);

QString runReport(const QList<rename::JournalRecord> &attempt);

} // namespace vondal::cli
