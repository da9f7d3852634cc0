// The checks run when the focus leaves a code field: an old code must exist (its employee's name
// is shown), a new code must not.
#pragma once

#include "db/lookup_channel.h"
#include "form_port.h"

namespace vondal::app {

void checkOldCodeOnExit(FormPort &form, db::LookupChannel &lookup);
void checkNewCodeOnExit(FormPort &form, db::LookupChannel &lookup);

} // namespace vondal::app
