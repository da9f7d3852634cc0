// The box that shows an error escaping a handler: its text with the closing-period rule, the
// application's title as caption, the error icon and OK. The window stays usable.
#pragma once

#include <QString>

class QWidget;

namespace vondal::app {

class SkinData;

void showErrorBox(const SkinData &skin, QWidget *owner, const QString &message);
// The same box before there is a window, in the window's skin: for a program started from a
// desktop, where nobody reads standard error.
void showStartupError(const QString &message);

} // namespace vondal::app
