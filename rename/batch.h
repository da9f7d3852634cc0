// Many renames in one transaction, from a batch file of "OLD,NEW" lines (UTF-8; blank lines and
// lines starting with '#' skipped; blanks around each field removed). Every line is checked
// before anything changes, and every problem is reported with its line number at once.
#pragma once

#include "db/channels.h"
#include "form_port.h"

#include <QList>

namespace vondal::rename {

struct BatchPair {
    int line = 0;
    QString oldCode;
    QString newCode;
};

struct BatchProblem {
    int line = 0;
    QString text;
};

struct Batch {
    QList<BatchPair> pairs;
    QList<BatchProblem> problems; // those the file itself shows, in line order
};

Batch parseBatch(const QByteArray &utf8);
// Adds the problems only the database can show: an old code that no EMPLOYEE row holds, a new
// code in use. Needs an open-able connection; raises DbError.
void checkBatchAgainstDatabase(Batch &batch, db::LookupChannel &lookup);

// Renames every pair in one transaction, both passes in the window's order, one statement per
// table and column for all pairs at once (in chunks the server accepts). The form gets the progress
// and "處理完成..!" after the commit; errors as for the single rename.
void runBatchRename(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs);
// Both passes of the batch in whatever transaction the connection is in.
void renamePairsInEveryTable(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs);

} // namespace vondal::rename
