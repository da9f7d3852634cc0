#include "rename_statement.h"

#include <QRegularExpression>

namespace vondal::rename {

QByteArray unpaddedCatalogName(QByteArray catalogName)
{
    while (catalogName.endsWith(' '))
        catalogName.chop(1);
    return catalogName;
}

QByteArray quotedIdentifier(const QByteArray &catalogName)
{
    return '"' + unpaddedCatalogName(catalogName).replace('"', "\"\"") + '"';
}

namespace {

// The connection's character set when it is a name; empty otherwise.
QByteArray namedCharSet(const db::SqlConnection &connection)
{
    // The program opens only connections whose character set it has a converter for, each named
    // by letters, digits and underscores; anything else would not be a name.
    const QByteArray charSet = connection.charSet();
    static const QRegularExpression name(QStringLiteral("^[A-Z0-9_]+$"));
    return !charSet.isEmpty() && name.match(QString::fromLatin1(charSet)).hasMatch() ? charSet : QByteArray();
}

// NONE and OCTETS count bytes, not characters: a code of three characters may be six bytes, and a
// UTF-16 unit takes at most four.
qsizetype bytesDeclaredPerUnit(const QByteArray &charSet)
{
    return !charSet.isEmpty() && charSet != "NONE" && charSet != "OCTETS" ? 1 : 4;
}

} // namespace

QByteArray codeParameterType(const db::SqlConnection &connection, qsizetype longest)
{
    const QByteArray charSet = namedCharSet(connection);
    const qsizetype length = std::max<qsizetype>(longest, 1) * bytesDeclaredPerUnit(charSet);
    return "VARCHAR(" + QByteArray::number(length) + ") CHARACTER SET " +
           (charSet.isEmpty() ? QByteArray("NONE") : charSet);
}

} // namespace vondal::rename
