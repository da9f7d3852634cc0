// The rename's work in one database: the code column in every table the catalog lists that has
// it, EMPLOYEE_ID first and CHG_USER second, referred tables before referring ones, one statement
// per table for one pair and a joined statement per table for many, advancing the progress per
// table. Pairs a column cannot take are left out there (see rename_plan.h).
#pragma once

#include "db/channels.h"
#include "db/db_error.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"
#include "rename/stop/run_stop.h"

namespace vondal::rename {

// In whatever transaction the connection is in; stops (Interrupted) before a statement once the
// run is stopped. Raises SchemaRefusal, before any statement, when a column cannot take a new
// code that its rows would need. Rows already holding a new code, found by the statements that
// rename, are put to `allowMerge` once every table is done (none: SchemaRefusal), as are rows
// beyond `rowsGiven` (see decideMerges); the caller's transaction is then still open, to roll back
// on a refusal.
// What a database's rename did: the plan it followed, and what its transaction saw of others.
struct RenamedTables {
    QList<PlannedPass> passes;
    RunSnapshot snapshot;
};
RenamedTables renameEveryTable(Progress &progress, db::Channels &channels, const QList<CodePair> &pairs,
                               const std::stop_token &stop, const AllowMerge &allowMerge = {},
                               const RowsGiven &rowsGiven = {});

// A foreign key without a cascade forbids changing a code that other rows refer to: the server
// says so in its own words; the operator gets one more line that names the key and the table.
// The error with that line added when it is a foreign key's violation; otherwise as it is.
db::DbError explainedForeignKeyError(const db::DbError &error);

} // namespace vondal::rename
