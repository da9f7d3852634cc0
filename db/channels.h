// The connection and the two channels on it, wired once: the window owns one, and tests, the
// benchmark and tools make their own the same way. The lookup channel does in one object what
// ClientDataSet1 did when fed through DataSetProvider1 from SQLDataSet1: it runs the query on the
// connection and holds every row in memory.
#pragma once

#include "lookup_channel.h"
#include "statement_channel.h"

namespace vondal::db {

struct Channels {
    // The connections file's section; the window and a single-database run use "Vondal".
    explicit Channels(const QString &connectionName = QStringLiteral("Vondal"))
        : connection(QStringLiteral("SQLConnection1"), connectionName)
    {
    }
    Channels(const Channels &) = delete;
    Channels &operator=(const Channels &) = delete;

    SqlConnection connection;                // SQLConnection1
    LookupChannel lookup{connection};        // ClientDataSet1, fed from the connection
    StatementChannel statements{connection}; // SQLQuery1
};

} // namespace vondal::db
