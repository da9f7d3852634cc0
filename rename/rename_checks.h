// The checks that come before a rename, or before counting what it would change: each shows its
// warning and ends with SilentAbort.
#pragma once

#include "db/lookup_channel.h"
#include "form_port.h"

namespace vondal::rename {

// Refuses a new code of nothing but blanks and control characters; needs no database.
void refuseBlankNewCode(FormPort &form);
// Refuses a new code that some employee holds and an old code that none holds.
void checkCodesInDatabase(FormPort &form, db::LookupChannel &lookup);

// True when nothing but blanks and control characters is left once they are trimmed.
bool isBlankCode(const QString &code);

} // namespace vondal::rename
