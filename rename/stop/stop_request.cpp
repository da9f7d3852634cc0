#include "stop_request.h"

#include "db/connection_opening.h"
#include "stop_wake.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace vondal::rename {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
std::atomic<int> askedBy{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free value");
// The relay's wake, set while the relay lives: a signal handler wakes it, the relay thread waits.
std::atomic<StopWake *> relayWake{nullptr};
static_assert(std::atomic<StopWake *>::is_always_lock_free, "a signal handler may only touch a lock-free value");

// Stopped once the program is asked to end: each run's own stop follows it (run_stop.h).
std::stop_source &programStop()
{
    static std::stop_source source;
    return source;
}

void stopRuns(bool ending)
{
    // A connection still opening is given up on too: its server may never answer.
    if (ending)
        db::abandonOpenings();
    programStop().request_stop();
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
        stopRuns(false);
}

bool stopRequested() noexcept
{
    return requested.load();
}

int stoppingSignal() noexcept
{
    return askedBy.load();
}

std::stop_token programStopToken() noexcept
{
    return programStop().get_token();
}

StopRelay::StopRelay(std::function<void()> afterStop)
{
    if (relayWake.load())
        throw std::runtime_error("cannot set up the stop relay");
    wake = std::make_unique<StopWake>();
    relayThread = std::thread([relay = wake.get(), afterStop = std::move(afterStop)] {
        while (relay->waitForStop()) {
            stopRuns(true);
            if (afterStop)
                afterStop();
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
