// The rename's work in one database: the code column in every table the catalog lists that has
// it, EMPLOYEE_ID first and CHG_USER second, referred tables before referring ones, one statement
// per table for one pair and a joined statement per table for many, advancing the progress per
// table. Pairs a column cannot take are left out there (see rename_plan.h).
#pragma once

#include "code_pair.h"
#include "db/channels.h"
#include "progress.h"
#include "rename_plan.h"
#include "run_stop.h"

namespace vondal::rename {

// In whatever transaction the connection is in; stops (Interrupted) before a statement once the
// run is stopped. Raises SchemaRefusal, before any statement, when a column cannot take a new
// code that its rows would need.
// Rows already holding a new code are put to `allowMerge` (none: refused).
void renameEveryTable(Progress &progress, db::Channels &channels, const QList<CodePair> &pairs, const RunStop &stop,
                      const AllowMerge &allowMerge = {});

} // namespace vondal::rename
