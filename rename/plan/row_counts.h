// How many rows of a column hold any of some codes, compared as the column compares them, for many
// columns in a few requests: what a rename's consequences are measured by before anything changes.
#pragma once

#include "db/channels.h"
#include "rename/sql/column_type.h"

#include <QStringList>

namespace vondal::rename {

struct CodesInColumn {
    QByteArray table; // as the catalog holds it
    QByteArray column;
    ColumnType type;   // every code must fit it
    QStringList codes; // none: counts nothing
};

// In the caller's transaction; one count per entry, in their order.
QList<quint64> countRowsHolding(db::Channels &channels, const QList<CodesInColumn> &columns);

} // namespace vondal::rename
