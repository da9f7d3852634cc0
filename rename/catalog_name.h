// A name from the catalog, for people to read: the catalog holds names as Unicode (UTF-8) or, in
// older databases, in the shop's code page 950.
#pragma once

#include <QByteArray>
#include <QString>

namespace vondal::rename {

QString readableCatalogName(const QByteArray &catalogName);
// The name without the blanks the catalog pads it with, its bytes otherwise as they are: what
// tells two names apart.
QByteArray unpaddedCatalogName(QByteArray catalogName);

} // namespace vondal::rename
