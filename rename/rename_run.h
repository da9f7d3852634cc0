// The rename run behind the OK button: checks both codes, then replaces the old code by the new
// one in every table having EMPLOYEE_ID, then in every table having CHG_USER, advancing the
// gauge per table. Everything happens in one transaction, so the database ends either fully
// renamed or exactly as it was.
#pragma once

#include "code_pair.h"
#include "db/channels.h"
#include "db/db_error.h"
#include "form_port.h"

namespace vondal::rename {

// Shows "處理完成..!" only after the commit. A failed check shows its warning and ends with
// SilentAbort; a database error rolls everything back and is raised as DbError whose text says so;
// a stop request (see stop_request.h) rolls back and raises Interrupted. When the connection is
// lost during the commit, the run looks again on a new connection: a commit that was made ends
// as a success, and one whose outcome cannot be read back raises DbError that says so.
void runRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair, FormPort *fields = nullptr);
// The window's: the codes are read from its fields once, exactly as typed, and never again.
void runRename(FormPort &form, db::Channels &channels);

// Raised when the connection was lost during the commit and the outcome could not be read back:
// the database is either entirely renamed or entirely as it was, and nobody can yet tell which.
class OutcomeUnknown : public db::DbError {
  public:
    using DbError::DbError;
};

} // namespace vondal::rename
