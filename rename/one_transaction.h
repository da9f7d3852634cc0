// How every rename runs: in one transaction that commits only when all of its work succeeded,
// with the truthful answer when the connection is lost during the commit.
#pragma once

#include "db/channels.h"
#include "form_port.h"

#include <functional>
#include <utility>

namespace vondal::rename {

using CodePairs = QList<std::pair<QString, QString>>; // old code, new code

// Opens the connection (its error passes as it is: nothing started), runs the work in one
// transaction and commits it; any database error rolls everything back and is raised with the
// rolled-back line. A commit that lost its connection is read back through EMPLOYEE, which every
// rename changes: all pairs renamed there means committed, every old code still there means
// not, anything else (or no connection) raises OutcomeUnknown. Shows "處理完成..!" after a commit.
void renameInOneTransaction(FormPort &form, db::Channels &channels, const CodePairs &pairs,
                            const std::function<void()> &work);

// Raises Interrupted when a stop was requested; the transaction then rolls back.
void stopIfRequested();

} // namespace vondal::rename
