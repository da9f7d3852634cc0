// The command line's options, exit codes and usage as one table, from which the parser is set
// up, --help is written and the manual page is made, so the three cannot drift apart.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vondal::cli {

struct OptionHelp {
    QStringList names;       // without dashes; a one-letter name takes one
    QString valueName;       // empty for an option without a value
    const char *description; // translated when shown
};

const QList<OptionHelp> &commandLineOptions();
// What --help prints, in the operator's language.
QString helpText();
// The manual page empcode(1) in roff, in the operator's language, for the given date.
QString manualPage(const QString &date);

} // namespace vondal::cli
