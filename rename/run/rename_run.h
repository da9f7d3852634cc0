// The rename run, as a function from what it is asked to its end: checks the codes, then
// replaces each old code by its new one in every table having EMPLOYEE_ID, then in every table
// having CHG_USER, reporting each table to the progress. Everything happens in one transaction,
// so the database ends either fully renamed or exactly as it was. Nothing here is shown to the
// operator: the front end presents the end.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"
#include "outcome.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"

namespace vondal::rename {

// In the database of `channels`: renamed after the commit; refused by a check (every problem in
// the end) or by the schema (its text); a database error rolls everything back and ends rolled
// back with a text that says so; a stop request (see stop_request.h) rolls back and ends
// interrupted. When the connection is lost during the commit, the run looks again on a new
// connection: a commit that was made ends renamed, and one whose outcome cannot be read back ends
// unknown.
RunEnd runRename(const RenameRequest &request, db::Channels &channels, Progress &progress);

// A finish's answer to rows already holding a new code: the renamed employee's own, so yes, and
// not recorded as a merge.
bool acceptOwnRows(const QList<HistoryMerge> &merges);

// Raised when the connection was lost during the commit and the outcome could not be read back:
// the database is either entirely renamed or entirely as it was, and nobody can yet tell which.
class OutcomeUnknown : public db::DbError {
  public:
    using DbError::DbError;
};

} // namespace vondal::rename
