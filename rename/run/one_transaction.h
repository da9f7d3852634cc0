// How a rename in one database runs: in one transaction that commits only when all of its work
// succeeded, stopped at once when asked, with the truthful answer when the connection is lost
// during the commit.
#pragma once

#include "db/channels.h"
#include "rename/request/progress.h"
#include "rename/request/rename_request.h"
#include "rename/stop/run_stop.h"

#include <functional>

namespace vondal::rename {

// Opens the connection (its error passes as it is: nothing started), runs the work in one
// transaction and commits it. A stop (see run_stop.h) cancels the statement running and raises
// Interrupted; any database error rolls everything back and is raised with the rolled-back line.
// A commit that lost its connection is read back through EMPLOYEE, which every rename changes:
// all pairs renamed there means committed, every old code still there means not, anything else
// (or no connection) raises OutcomeUnknown. Returns once committed. A stop is told to the progress
// as its rollback begins, and raised once the rollback is done and the connection closed.
void renameInOneTransaction(db::Channels &channels, const QList<CodePair> &pairs, Progress &progress,
                            const std::function<void(const std::stop_token &)> &work);

} // namespace vondal::rename
