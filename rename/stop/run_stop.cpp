#include "run_stop.h"

#include "stop_request.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace vondal::rename {

RunStop::RunStop() : following_(programStopToken(), FollowProgram{this}) {}

RunStop::~RunStop() = default;

void RunStop::stop(Reason reason) noexcept
{
    Reason none = Reason::None;
    reason_.compare_exchange_strong(none, reason);
    // Each watch's callback cancels its connection's statement, here and now.
    source_.request_stop();
}

void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Interrupted();
}

CancelOnStop::CancelOnStop(const std::stop_token &stop, db::SqlConnection &connection) : connection_(connection)
{
    // A token stopped already calls the callback here: the statements are refused from the start.
    cancel_.emplace(stop, Cancel{this});
}

CancelOnStop::~CancelOnStop()
{
    // Once the callback is gone, nothing else starts or touches the repeater.
    cancel_.reset();
    repeater_ = {}; // stops and joins it
    // What follows the run on this connection (a rollback, a later run) goes on as usual.
    connection_.allowStatements();
}

void CancelOnStop::cancelled() noexcept
{
    connection_.cancelStatements();
    try {
        repeater_ = std::jthread([this](const std::stop_token &end) { keepCancelling(end); });
    } catch (const std::system_error &) {
        // No thread to be had: the first cancel stands alone.
    }
}

void CancelOnStop::keepCancelling(const std::stop_token &end)
{
    const auto stopped = std::chrono::steady_clock::now();
    std::mutex sleeping;
    std::condition_variable_any wake;
    std::unique_lock lock(sleeping);
    for (;;) {
        // Wakes early only when the watch ends.
        (void)wake.wait_for(lock, end, kCancelRepeat, [] { return false; });
        if (end.stop_requested())
            return;
        if (!connection_.statementUnderway())
            continue;
        if (std::chrono::steady_clock::now() - stopped >= kAbandonAfter)
            connection_.abandonStatements();
        else
            connection_.cancelStatements();
    }
}

void runStoppably(const QList<db::SqlConnection *> &connections,
                  const std::function<void(const std::stop_token &)> &work)
{
    RunStop stop;
    std::vector<std::unique_ptr<CancelOnStop>> watches;
    for (db::SqlConnection *connection : connections)
        watches.push_back(std::make_unique<CancelOnStop>(stop.token(), *connection));
    try {
        throwIfStopped(stop.token());
        work(stop.token());
    } catch (const Interrupted &) {
        throw;
    } catch (...) {
        // What a stop cancelled fails: the work was stopped, not broken.
        throwIfStopped(stop.token());
        throw;
    }
    throwIfStopped(stop.token());
}

} // namespace vondal::rename
