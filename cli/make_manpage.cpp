// Writes the manual page empcode(1) from the same table as --help, in the language the locale
// asks for (the build asks for English): make-manpage DATE > empcode.1
#include "help_text.h"
#include "operator_language.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VONDAL_VERSION));
    vondal::cli::useOperatorLanguage();
    if (argc != 2) {
        std::fputs("usage: make-manpage DATE\n", stderr);
        return 64;
    }
    std::fputs(vondal::cli::manualPage(QString::fromLocal8Bit(argv[1])).toUtf8().constData(), stdout);
    return 0;
}
