// A foreign key without a cascade forbids changing a code that other rows refer to: the server
// says so in its own words; the operator gets one more line that names the key and the table.
#pragma once

#include "db/db_error.h"

namespace vondal::rename {

// The error with that line added when it is a foreign key's violation; otherwise as it is.
db::DbError explainedForeignKeyError(const db::DbError &error);

} // namespace vondal::rename
