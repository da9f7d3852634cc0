// Statement text already in the connection's character set, sent to the server as it stands. The
// program's own SQL is ASCII, which every connection character set spells alike, so it can be
// joined byte for byte with names read from the catalog, which must reach the server unchanged.
#pragma once

#include <QByteArray>

namespace vondal::db {

struct EncodedSql {
    QByteArray bytes;
};

} // namespace vondal::db
