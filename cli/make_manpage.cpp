// Writes the manual page empcode(1) from the same table as --help, in the language the locale
// asks for (the build asks for English): make-manpage DATE > empcode.1, DATE as YYYY-MM-DD.
#include "help_text.h"
#include "operator_language.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    vondal::cli::useOperatorLanguage();
    static const char usage[] = "usage: make-manpage DATE > empcode.1   (DATE as YYYY-MM-DD)\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The page's date is the one thing given: anything else would be printed as one.
    const QString date = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!QDate::fromString(date, Qt::ISODate).isValid()) {
        std::fputs(usage, stderr);
        return 64;
    }
    std::fputs(vondal::cli::manualPage(date).toUtf8().constData(), stdout);
    return 0;
}
