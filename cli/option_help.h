// An option as --help, the usage lines and the manual page show it, and as the parser takes it.
#pragma once

#include <QString>
#include <QStringList>

namespace vondal::cli {

struct OptionHelp {
    QStringList names;       // without dashes; a one-letter name takes one
    QString valueName;       // empty for an option without a value
    const char *description; // translated when shown (context "help")
};

} // namespace vondal::cli
