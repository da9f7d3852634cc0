// The OK button's work, without widgets: the codes read from the fields once, exactly as typed,
// made a job of one pair (rename/job/rename_job.h), which runs and records itself; its end
// presented as the window always has.
#pragma once

#include "db/channels.h"
#include "form_port.h"
#include "rename/run/outcome.h"

namespace vondal::app {

// Runs the rename of the form's codes on the window's connection and presents its end
// (presentEnd). Returns the end, whose error the window shows in its error box (endsInError).
rename::RunEnd renameFromForm(FormPort &form, db::Channels &channels);

// "處理完成..!" once renamed; a refusal's warning, with the fields and focus moved as the window
// moves them for the refused code. An error is left to the caller.
void presentEnd(FormPort &form, const rename::RunEnd &end);
// Whether the end is an error with a text of its own for the error box: not renamed, not a
// refusal already warned of, not stopped (a stop rolled back and the program is ending).
bool endsInError(const rename::RunEnd &end);

} // namespace vondal::app
