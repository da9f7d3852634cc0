// The statements' pieces: names as the catalog holds them, and the codes' parameters.
#pragma once

#include "db/encoded_sql.h"
#include "db/sql_connection.h"

#include <QByteArray>

namespace vondal::rename {

// The name without the blanks the catalog pads it with, its bytes otherwise as they are: what
// tells two names apart.
QByteArray unpaddedCatalogName(QByteArray catalogName);

// A catalog name as a delimited identifier: trailing blanks dropped, any '"' doubled, so a
// mixed-case or odd name names exactly that table and can never change the statement. The name's
// bytes are kept as the catalog gave them.
QByteArray quotedIdentifier(const QByteArray &catalogName);

// The declared type of an EXECUTE BLOCK parameter that carries codes of up to `longest` UTF-16
// units: in the connection's character set, so that the codes reach each column as an UPDATE's
// parameters do (converted into a column of another character set, their bytes as they are into
// one of NONE); NONE without a connection character set (a UTF-16 unit takes at most four bytes).
QByteArray codeParameterType(const db::SqlConnection &connection, qsizetype longest);

} // namespace vondal::rename
