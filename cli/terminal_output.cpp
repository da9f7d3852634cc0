#include "terminal_output.h"

#include "console.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vondal::cli {

QString commandName()
{
    return QCoreApplication::applicationName() == QLatin1String("empcode") ? QStringLiteral("empcode")
                                                                           : QStringLiteral("EmpCode");
}

void writeText(FILE *stream, const QString &text)
{
    QString shown = text;
    if (commandName() != QLatin1String("EmpCode")) {
        // The program's name as a command or as the speaker of a line; "EmpCode run …" in a
        // transaction's description is data and stays.
        static const QRegularExpression named(QStringLiteral("\\bEmpCode(?=( --|:|\\s*$))"),
                                              QRegularExpression::MultilineOption);
        shown.replace(named, commandName());
    }
    writeToStream(stream, shown);
    std::fflush(stream);
}

} // namespace vondal::cli
