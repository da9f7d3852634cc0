#include "foreign_key_error.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vondal::rename {

db::DbError explainedForeignKeyError(const db::DbError &error)
{
    // The server's text: violation of FOREIGN KEY constraint "<key>" on table "<referring table>",
    // the names as they are, double quotes and all: the key runs to the line's last
    // '" on table "', the table to the quote that ends the line.
    static const QRegularExpression violation(
        QStringLiteral("violation of FOREIGN KEY constraint \"(.*)\" on table \"(.*)\"$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = violation.match(error.message());
    if (!match.hasMatch())
        return error;
    return db::DbError(
        error.message() + u'\n' +
        QCoreApplication::translate("rename", "資料表 %2 的外部鍵 %1 不允許直接變更它所參照的員工代號..!")
            .arg(match.captured(1), match.captured(2)));
}

} // namespace vondal::rename
