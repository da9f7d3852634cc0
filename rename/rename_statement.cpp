#include "rename_statement.h"

namespace vondal::rename {

QByteArray quotedIdentifier(const QByteArray &catalogName)
{
    QByteArray name = catalogName;
    while (name.endsWith(' '))
        name.chop(1);
    return '"' + name.replace('"', "\"\"") + '"';
}

db::EncodedSql renameStatement(const QByteArray &catalogTableName, const QByteArray &column)
{
    const QByteArray quotedColumn = quotedIdentifier(column);
    return {"UPDATE " + quotedIdentifier(catalogTableName) + " SET " + quotedColumn + " = ? WHERE " + quotedColumn +
            " = ?"};
}

} // namespace vondal::rename
