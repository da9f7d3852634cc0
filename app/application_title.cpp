/*
 * Derives a title from the executable's path and finishes error texts for display.
 */
#include "application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vondal::app {

QString applicationTitleFor(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    // The first dot counts: "ABC.v2.exe" gives "Abc", and a name that starts with a dot gives an
    // empty title.
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

QString withClosingPeriod(const QString &message)
{
    // "!" is code 33, below the 46 of ".", and stays last; "?" is 63 and gets a period after it.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace vondal::app
