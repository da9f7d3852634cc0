// Looks employees up in the master table by code, the codes bound as parameters.
#pragma once

#include "db/lookup_channel.h"

#include <optional>

namespace vondal::rename {

// The employee's name (empty for a null one) when some row holds the code; the lookup channel
// keeps the rows as its current result.
std::optional<QString> lookupEmployee(db::LookupChannel &lookup, const QString &code);

// For each code, in order, the code as EMPLOYEE stores it when some row holds it. The codes go to
// the database together, a request for every 8,191 characters of them (2,047 on a connection
// without a character set), not one each:
// over a distance, a batch's checks would otherwise pay a round trip per code. Each code is
// compared exactly as lookupEmployee compares it (the column's own type and collation); one too
// long for the column is held by no row.
QList<std::optional<QString>> storedCodes(db::LookupChannel &lookup, const QStringList &codes);

} // namespace vondal::rename
