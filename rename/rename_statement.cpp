#include "rename_statement.h"

namespace vondal::rename {

QString quotedIdentifier(const QString &catalogName)
{
    QString name = catalogName;
    while (name.endsWith(u' '))
        name.chop(1);
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString renameStatement(const QString &catalogTableName, const QString &column)
{
    const QString quotedColumn = quotedIdentifier(column);
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quotedIdentifier(catalogTableName), quotedColumn);
}

}  // namespace vondal::rename
