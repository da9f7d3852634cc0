// Counts the modal dialogs shown, so a button can tell that one ran while its press was
// taking the focus (such a press never gets its release).
#pragma once

namespace vondal::app {

int modalDialogsShown();
void noteModalDialogShown();

} // namespace vondal::app
