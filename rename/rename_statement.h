// The UPDATE that renames a code in one table's column.
#pragma once

#include "db/encoded_sql.h"

#include <QByteArray>

namespace vondal::rename {

// A catalog name as a delimited identifier: trailing blanks dropped, any '"' doubled, so a
// mixed-case or odd name names exactly that table and can never change the statement. The name's
// bytes are kept as the catalog gave them.
QByteArray quotedIdentifier(const QByteArray &catalogName);
// "UPDATE <table> SET <column> = ? WHERE <column> = ?": new code first, old code second.
db::EncodedSql renameStatement(const QByteArray &catalogTableName, const QByteArray &column);

} // namespace vondal::rename
