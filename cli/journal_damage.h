// The journal as the commands read it: a damaged line (cut short, or a field of the wrong type) is
// passed by, and the operator told which, so that nothing read from it is half a record.
#pragma once

#include "rename/journal/journal.h"

#include <QList>

namespace vondal::cli {

// One line on standard error for each damaged line of the journal.
void tellDamagedJournalLines(const QList<qint64> &lines);
// Every whole record, oldest first; the damaged lines told.
QList<rename::JournalRecord> readJournal();

} // namespace vondal::cli
