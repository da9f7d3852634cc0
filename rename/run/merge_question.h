// A question about merges that waits for a person (the window's) is asked with no transaction
// open. A transaction left open while the operator reads holds every row it renamed: a till that
// changes one of them waits, or fails, until the question is answered. So the run that meets
// merges it may not make on its own rolls back, the operator is asked then, and a yes starts the
// run again, which makes the merges allowed and asks again about any more that it meets.
#pragma once

#include "outcome.h"
#include "rename/request/rename_request.h"

#include <functional>

namespace vondal::rename {

// Runs `attempt` with the answer its transaction asks; an `ask` that waits for a person is put
// between attempts as above. Without `ask` nothing is allowed, and an answer that does not wait
// is given inside the transaction: no second attempt is needed.
RunEnd withMergesDecided(const AllowMerge &ask, bool askWaits,
                         const std::function<RunEnd(const AllowMerge &)> &attempt);

} // namespace vondal::rename
