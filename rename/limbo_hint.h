// A run in one database that failed on rows an earlier run over several databases still holds in
// limbo: the operator needs to hear that the recovery resolves it, not only the server's words.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"

namespace vondal::rename {

// The error with the line naming "EmpCode --recover" added when the database holds one of this
// program's runs in limbo; otherwise, or when that cannot be asked, the error as it is.
db::DbError withLimboHint(const db::DbError &error, db::Channels &channels);

} // namespace vondal::rename
