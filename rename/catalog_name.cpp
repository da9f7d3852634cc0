/*
 * Decodes a name for display, as UTF-8 first and as code page 950 when that fails, and strips
 * padding for comparison.
 */
#include "catalog_name.h"

#include <QStringDecoder>

namespace vondal::rename {

QString readableCatalogName(const QByteArray &catalogName)
{
    const QByteArray name = catalogName.trimmed();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(name);
    if (!utf8.hasError())
        return text;
    return QStringDecoder("windows-950").decode(name);
}

QByteArray unpaddedCatalogName(QByteArray catalogName)
{
    // trimmed() would also drop leading blanks and tabs.
    while (catalogName.endsWith(' '))
        catalogName.chop(1);
    return catalogName;
}

} // namespace vondal::rename
