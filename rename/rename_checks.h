// The checks of one pair of codes before and inside its rename, or before counting what it would
// change: a refusal is raised as Refusal, its problem's text in the window's own words.
#pragma once

#include "code_pair.h"
#include "db/lookup_channel.h"

namespace vondal::rename {

// Refuses a blank new code and one holding a control character; needs no database.
void refuseNewCodeAlone(const CodePair &pair);
// Refuses a new code that some employee holds and an old code that none holds (or a blank one).
void checkCodesInDatabase(db::LookupChannel &lookup, const CodePair &pair);

} // namespace vondal::rename
