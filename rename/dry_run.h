// What a rename would change, without changing anything: the same checks, then, in a read-only
// transaction, the rows holding the old code in each table and column the rename would touch,
// in the order it would touch them.
#pragma once

#include "code_pair.h"
#include "db/channels.h"
#include "form_port.h"

namespace vondal::rename {

struct RowsToRename {
    QString column;
    QByteArray table; // as the catalog holds it
    qint64 rows = 0;
};

// A failed check shows its warning and ends with SilentAbort; a database error is raised as DbError.
QList<RowsToRename> countRowsToRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair);
// The same for many old codes at once, already checked: rows holding any of them.
QList<RowsToRename> countRowsHoldingAny(db::Channels &channels, const QStringList &oldCodes);

} // namespace vondal::rename
