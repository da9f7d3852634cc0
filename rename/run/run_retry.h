// A run that the database rolled back for an update conflict or a deadlock changed nothing, so it
// may simply start again, from its checks: what they then find (the code taken meanwhile, say)
// ends it as any refusal would. Each new try waits a growing pause first, so that the other
// writer can finish.
#pragma once

#include "outcome.h"
#include "rename/request/progress.h"

#include <functional>

namespace vondal::rename {

constexpr int kFirstRetryPauseMs = 250; // doubled for each try after

// Runs `once` until it ends other than conflicted, or `retries()` more tries (asked after each
// conflict, once the connection has read its section) have ended so too; each retry is said to
// the progress and kept in the end's `retries`. A stop asked during a pause ends the run as
// interrupted.
RunEnd retriedOnConflict(Progress &progress, const std::function<int()> &retries, const std::function<RunEnd()> &once);

} // namespace vondal::rename
