#include "foreign_key_error.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vondal::rename {

db::DbError explainedForeignKeyError(const db::DbError &error)
{
    // The server's text: violation of FOREIGN KEY constraint "<key>" on table "<referring table>".
    static const QRegularExpression violation(
        QStringLiteral("violation of FOREIGN KEY constraint \"([^\"]*)\" on table \"([^\"]*)\""));
    const QRegularExpressionMatch match = violation.match(error.message());
    if (!match.hasMatch())
        return error;
    return db::DbError(
        error.message() + u'\n' +
        QCoreApplication::translate("rename", "資料表 %2 的外部鍵 %1 不允許直接變更它所參照的員工代號..!")
            .arg(match.captured(1), match.captured(2)));
}

} // namespace vondal::rename
