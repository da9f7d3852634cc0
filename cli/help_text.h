// The command line's options, exit codes and usage, gathered from the commands (command.h) and
// the options they share, as one table from which the parser is set up, --help is written and the
// manual page is made, so the three cannot drift apart.
#pragma once

#include "option_help.h"

#include <QList>
#include <QString>

namespace vondal::cli {

// The rename's commands' own options, the options they share, the other commands' own, then
// --help and --version.
const QList<OptionHelp> &commandLineOptions();
// What --help prints, in the operator's language.
QString helpText();
// The manual page empcode(1) in roff, in the operator's language, for the given date.
QString manualPage(const QString &date);

} // namespace vondal::cli
