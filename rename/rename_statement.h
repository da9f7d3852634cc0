// The UPDATE that renames a code in one table's column.
#pragma once

#include <QString>

namespace vondal::rename {

// A catalog name as a delimited identifier: trailing blanks dropped, any '"' doubled, so a
// mixed-case or odd name names exactly that table and can never change the statement.
QString quotedIdentifier(const QString &catalogName);
// "UPDATE <table> SET <column> = ? WHERE <column> = ?": new code first, old code second.
QString renameStatement(const QString &catalogTableName, const QString &column);

}  // namespace vondal::rename
