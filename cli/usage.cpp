#include "usage.h"

#include "terminal_output.h"

#include <QCoreApplication>

namespace vondal::cli {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

void printUsage(const QString &why)
{
    writeText(stderr, QStringLiteral("EmpCode: %1\n%2\n").arg(why, Text::tr("用法請見 EmpCode --help..!")));
}

} // namespace vondal::cli
