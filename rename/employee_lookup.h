// Looks an employee up in the master table by code, the code bound as a parameter.
#pragma once

#include "db/lookup_channel.h"

#include <optional>

namespace vondal::rename {

// The employee's name (empty for a null one) when some row holds the code; the lookup channel
// keeps the rows as its current result.
std::optional<QString> lookupEmployee(db::LookupChannel &lookup, const QString &code);

} // namespace vondal::rename
