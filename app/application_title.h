// The application's title, shown as the error box's caption and the taskbar entry's text: the
// executable's file name without its folder, cut at its first dot, every character after the
// first in lower case.
#pragma once

#include <QString>

namespace vondal::app {

QString applicationTitleFor(const QString &executablePath);
QString applicationTitle();
// An error message as the error box shows it: a period is added only when the last character's
// code is higher than that of ".".
QString withClosingPeriod(const QString &message);

} // namespace vondal::app
