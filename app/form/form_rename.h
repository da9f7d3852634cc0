// The OK button's work, without widgets: the codes read from the fields once, exactly as typed;
// the rename run, recorded in the journal; its end presented as the window always has.
#pragma once

#include "db/channels.h"
#include "form_port.h"
#include "rename/run/outcome.h"
#include "rename/run/rename_run.h"

namespace vondal::app {

// A rename of one database: runRecordedRename for the window, runRename where nothing is recorded.
using RenameRunner = rename::RunEnd (*)(const rename::RenameRequest &, db::Channels &, rename::Progress &);

// Runs the rename of the form's codes and presents its end (presentEnd). Returns the end, whose
// error the window shows in its error box (endsInError).
rename::RunEnd renameFromForm(FormPort &form, db::Channels &channels, RenameRunner run);

// "處理完成..!" once renamed; a refusal's warning, with the fields and focus moved as the window
// moves them for the refused code. An error is left to the caller.
void presentEnd(FormPort &form, const rename::RunEnd &end);
// Whether the end is an error with a text of its own for the error box: not renamed, not a
// refusal already warned of, not stopped (a stop rolled back and the program is ending).
bool endsInError(const rename::RunEnd &end);

} // namespace vondal::app
