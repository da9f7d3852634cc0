// The command line's options and exit codes as one table, from which the parser is set up and
// --help is written.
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

} // namespace vondal::cli
