// The connection and the two channels on it, wired once: the window owns one, and tests, the
// benchmark and tools make their own the same way.
#pragma once

#include "lookup_channel.h"
#include "statement_channel.h"

namespace vondal::db {

struct Channels {
    SqlConnection connection;                // SQLConnection1
    LookupChannel lookup{connection};        // ClientDataSet1, fed from the connection
    StatementChannel statements{connection}; // SQLQuery1
};

} // namespace vondal::db
