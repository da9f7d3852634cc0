// A table's own CHECK constraints, which the engine tests on every row a statement changes: a
// constraint that a renamed row would break fails the whole run, so it is foreseen instead, from
// the constraint's text with the code column in it given the new code.
#pragma once

#include "db/channels.h"
#include "rename/request/rename_request.h"
#include "rename_plan.h"

#include <QSet>
#include <QStringList>

namespace vondal::rename {

// In the caller's transaction: for each CHECK of a table the passes rename that names the pass's
// column, the rows of each old code that the new code would break it on; one line each. A
// constraint whose text cannot be put to the server that way is left to the run. The catalog is
// asked for the constraints' text only when a table renamed is among `checkedTables` (names
// without the catalog's padding).
QStringList tableCheckRefusals(db::Channels &channels, const QList<PlannedPass> &passes, const QList<CodePair> &pairs,
                               const QSet<QByteArray> &checkedTables);

// The condition with every reference to the row's `column` (bare, or qualified by NEW or by the
// table) replaced by `replacement`; string literals, quoted names of other things and comments
// kept as they are.
QString withColumnReplaced(const QString &condition, const QString &table, const QString &column,
                           const QString &replacement);

} // namespace vondal::rename
