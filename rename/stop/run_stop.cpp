#include "run_stop.h"

#include "stop_request.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

namespace vondal::rename {

RunStop::RunStop()
{
    followRequests(this);
}

RunStop::~RunStop()
{
    stopFollowing(this);
    if (canceller_.joinable()) {
        canceller_.request_stop();
        canceller_.join();
    }
}

void RunStop::stop(Reason reason) noexcept
{
    Reason none = Reason::None;
    reason_.compare_exchange_strong(none, reason);
    // Each watch's callback cancels its connection's statement, here and now.
    source_.request_stop();
    const std::lock_guard lock(mutex_);
    if (canceller_.joinable())
        return;
    try {
        canceller_ = std::jthread([this](const std::stop_token &token) { keepCancelling(token); });
    } catch (const std::system_error &) {
        // No thread to be had: the first cancel stands alone, as it always did.
    }
}

void RunStop::keepCancelling(const std::stop_token &token)
{
    const auto stopped = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes early only when the RunStop ends.
        (void)wake_.wait_for(lock, token, kCancelRepeat, [] { return false; });
        if (token.stop_requested())
            return;
        const bool abandon = std::chrono::steady_clock::now() - stopped >= kAbandonAfter;
        for (db::SqlConnection *connection : watched_) {
            if (!connection->statementUnderway())
                continue;
            if (abandon)
                connection->abandonStatements();
            else
                connection->cancelStatements();
        }
    }
}

bool RunStop::stopped() const noexcept
{
    // A request made without a relay (no signal handling set up) is seen at the next statement.
    return source_.stop_requested() || stopRequested();
}

void RunStop::throwIfStopped() const
{
    if (stopped())
        throw Interrupted();
}

RunStop::Watch::Watch(const RunStop &stop, db::SqlConnection &connection) : stop_(stop), connection_(connection)
{
    cancel_.emplace(stop.token(), Cancel{&connection});
    const std::lock_guard lock(stop_.mutex_);
    stop_.watched_.push_back(&connection_);
    // Asked of the program before this run followed requests: its statements are refused all the
    // same (a stop of the run's own has already called the callback).
    if (stop_.stopped())
        connection_.cancelStatements();
}

RunStop::Watch::~Watch()
{
    // Waits for a cancel under way: none may come after the statements are allowed again.
    cancel_.reset();
    const std::lock_guard lock(stop_.mutex_);
    std::erase(stop_.watched_, &connection_);
    // What follows the run on this connection (a rollback, a later run) goes on as usual.
    connection_.allowStatements();
}

void runStoppably(const QList<db::SqlConnection *> &connections, const std::function<void(const RunStop &)> &work)
{
    RunStop stop;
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
