#include "rename_statement.h"

namespace vondal::rename {

QByteArray quotedIdentifier(const QByteArray &catalogName)
{
    QByteArray name = catalogName;
    while (name.endsWith(' '))
        name.chop(1);
    return '"' + name.replace('"', "\"\"") + '"';
}

QByteArray codeParameterType(const db::SqlConnection &connection, qsizetype longest)
{
    const bool converted = connection.convertsText();
    const qsizetype length = std::max<qsizetype>(longest, 1) * (converted ? 1 : 4);
    return "VARCHAR(" + QByteArray::number(length) + ") CHARACTER SET " + (converted ? "UTF8" : "NONE");
}

} // namespace vondal::rename
