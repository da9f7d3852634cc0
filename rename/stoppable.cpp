/*
 * Watches every connection while the work runs, and checks for a stop before it, after a failure
 * and after success.
 */
#include "stoppable.h"

#include "stop_request.h"

#include <memory>
#include <vector>

namespace vondal::rename {

void runStoppably(const QList<db::SqlConnection *> &connections, const std::function<void(const RunStop &)> &work)
{
    RunStop stop;
    // Declared after stop, so the watches are destroyed before the RunStop they were given.
    std::vector<std::unique_ptr<RunStop::Watch>> watches;
    for (db::SqlConnection *connection : connections)
        watches.push_back(std::make_unique<RunStop::Watch>(stop, *connection));
    try {
        stop.throwIfStopped();
        work(stop);
    } catch (const Interrupted &) {
        throw;
    } catch (...) {
        // What a stop cancelled fails: the work was stopped, not broken.
        stop.throwIfStopped();
        throw;
    }
    stop.throwIfStopped();
}

} // namespace vondal::rename
