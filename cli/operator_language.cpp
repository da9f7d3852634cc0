/*
 * Picks the language from the environment and, for English, installs the built-in translation.
 */
#include "operator_language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace vondal::cli {

bool localeAsksForEnglish()
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // An empty variable counts as unset: LANGUAGE=zh_TW decides against English even with
        // LANG=en_US.
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("en"));
    }
    return false;
}

void useOperatorLanguage()
{
    if (!localeAsksForEnglish())
        return;
    // Static because Qt keeps using the translator after this returns.
    static QTranslator english;
    if (english.isEmpty() && !english.load(QStringLiteral(":/i18n/empcode_en.qm")))
        return; // a build without it speaks Chinese
    QCoreApplication::installTranslator(&english);
}

} // namespace vondal::cli
