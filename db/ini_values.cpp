/*
 * Blanks around a value are ignored in both readings; an integer too large for int is refused like
 * malformed text.
 */
#include "ini_values.h"

#include "db_error.h"

namespace vondal::db {

bool iniBool(const QByteArray &value)
{
    return value.trimmed().compare("TRUE", Qt::CaseInsensitive) == 0;
}

int iniInt(const QByteArray &value)
{
    bool ok = false;
    const int result = value.trimmed().toInt(&ok, 10);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLocal8Bit(value)));
    return result;
}

} // namespace vondal::db
