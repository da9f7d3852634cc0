// The checks that come before the rename of one code, or before counting what it would change, in
// the window's own words: each shows its warning, moves the window's focus as it always has (when
// there are fields), and ends with SilentAbort.
#pragma once

#include "code_pair.h"
#include "db/lookup_channel.h"
#include "form_port.h"

namespace vondal::rename {

// Refuses a blank new code and one holding a control character; needs no database.
void refuseNewCodeAlone(RunReporter &reporter, FormPort *fields, const CodePair &pair);
// Refuses a new code that some employee holds and an old code that none holds.
void checkCodesInDatabase(RunReporter &reporter, FormPort *fields, db::LookupChannel &lookup, const CodePair &pair);

} // namespace vondal::rename
