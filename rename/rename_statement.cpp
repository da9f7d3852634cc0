#include "rename_statement.h"

#include "catalog_name.h"

#include <QRegularExpression>

namespace vondal::rename {

QByteArray quotedIdentifier(const QByteArray &catalogName)
{
    return '"' + unpaddedCatalogName(catalogName).replace('"', "\"\"") + '"';
}

QByteArray codeParameterType(const db::SqlConnection &connection, qsizetype longest)
{
    // The program opens only connections whose character set it has a converter for, each named
    // by letters, digits and underscores; anything else would not be a name.
    const QByteArray charSet = connection.charSet();
    static const QRegularExpression name(QStringLiteral("^[A-Z0-9_]+$"));
    const bool named = !charSet.isEmpty() && name.match(QString::fromLatin1(charSet)).hasMatch();
    // NONE and OCTETS count bytes, not characters: a code of three characters may be six bytes.
    const bool countsCharacters = named && charSet != "NONE" && charSet != "OCTETS";
    const qsizetype length = std::max<qsizetype>(longest, 1) * (countsCharacters ? 1 : 4);
    return "VARCHAR(" + QByteArray::number(length) + ") CHARACTER SET " + (named ? charSet : QByteArray("NONE"));
}

} // namespace vondal::rename
