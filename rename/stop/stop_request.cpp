#include "stop_request.h"

#include "db/connection_opening.h"
#include "run_stop.h"
#include "stop_wake.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vondal::rename {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
std::atomic<int> askedBy{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free value");
// The relay's wake, set while the relay lives: a signal handler wakes it, the relay thread waits.
std::atomic<StopWake *> relayWake{nullptr};
static_assert(std::atomic<StopWake *>::is_always_lock_free, "a signal handler may only touch a lock-free value");

std::mutex followedMutex;
// Every run going at once: a run may start another inside it (the checks of a dry run), and a
// request stops them all.
std::vector<RunStop *> followed;

void stopFollowed(bool ending)
{
    // A connection still opening is given up on too: its server may never answer.
    if (ending)
        db::abandonOpenings();
    const std::lock_guard lock(followedMutex);
    for (RunStop *run : followed)
        run->stop(RunStop::Reason::Requested);
}

std::unique_ptr<StopWake> wake;
std::thread relayThread;

} // namespace

void requestStop(int signal) noexcept
{
    int none = 0;
    if (signal != 0)
        askedBy.compare_exchange_strong(none, signal);
    requested.store(true);
    if (StopWake *relay = relayWake.load())
        relay->wake(false);
    else
        // No relay, so no handler of ours: this is no signal handler, and no signal ends the
        // program (a test of the runs asks). The runs stop; later openings go on.
        stopFollowed(false);
}

bool stopRequested() noexcept
{
    return requested.load();
}

int stoppingSignal() noexcept
{
    return askedBy.load();
}

void followRequests(RunStop *run)
{
    const std::lock_guard lock(followedMutex);
    followed.push_back(run);
    // A request that came before the run began following stops it all the same.
    if (requested.load())
        run->stop(RunStop::Reason::Requested);
}

void stopFollowing(RunStop *run)
{
    const std::lock_guard lock(followedMutex);
    std::erase(followed, run);
}

StopRelay::StopRelay(std::function<void()> afterStop)
{
    if (relayWake.load())
        throw std::runtime_error("cannot set up the stop relay");
    wake = std::make_unique<StopWake>();
    relayThread = std::thread([relay = wake.get(), afterStop = std::move(afterStop)] {
        while (relay->waitForStop()) {
            if (afterStop)
                afterStop();
            stopFollowed(true);
        }
    });
    relayWake.store(wake.get());
}

StopRelay::~StopRelay()
{
    StopWake *relay = relayWake.exchange(nullptr);
    relay->wake(true);
    relayThread.join();
    wake.reset();
}

} // namespace vondal::rename
