// Work outside a rename's transaction that a stop must end at once all the same: the checks
// before it, a dry run's counts, --check's and --recover's looks. A stop cancels what the
// connections are running and gives up on their opening; the work then ends with Interrupted,
// whatever it raised.
#pragma once

#include "db/sql_connection.h"
#include "run_stop.h"

#include <QList>

#include <functional>

namespace vondal::rename {

void runStoppably(const QList<db::SqlConnection *> &connections, const std::function<void(const RunStop &)> &work);

} // namespace vondal::rename
