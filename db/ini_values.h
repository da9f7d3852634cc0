// Typed readings of INI values.
#pragma once

#include <QByteArray>

namespace vondal::db {

// True only for "TRUE" in any mix of case, blanks around it aside.
bool iniBool(const QByteArray &value);
// Raises DbError "'%s' is not a valid integer value" for anything but a decimal integer.
int iniInt(const QByteArray &value);

} // namespace vondal::db
