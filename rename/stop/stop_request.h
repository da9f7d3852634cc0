// A request to stop the program, made from a signal handler (see program/signal_bridge.h). The
// runs under way (see run_stop.h) are stopped by a relay thread, which cancels their running
// statements and gives up on connections still opening: a handler may not call into the database
// client itself.
// Once requested, every later run is stopped from its start, as the program is ending.
#pragma once

#include <exception>
#include <functional>
#include <stop_token>

namespace vondal::rename {

// Async-signal-safe while a relay lives, which is while a signal handler of ours can call it;
// without one it stops the runs itself. `signal` is the number of the signal that asks, 0 for none.
void requestStop(int signal = 0) noexcept;
bool stopRequested() noexcept;
// The signal that asked first; 0 when none did.
int stoppingSignal() noexcept;

// Stopped once a request was made (and relayed, when a relay lives): each run's stop follows it
// (run_stop.h), also one that begins after.
std::stop_token programStopToken() noexcept;

// Relays stop requests to the runs (programStopToken), on a thread of its own, while it lives,
// and then calls `afterStop` there. A program that stops on signals holds one for as long as its runs may
// be going.
class StopRelay {
  public:
    explicit StopRelay(std::function<void()> afterStop = {});
    ~StopRelay();
    StopRelay(const StopRelay &) = delete;
    StopRelay &operator=(const StopRelay &) = delete;
};

// Raised by a run that stopped on request; everything it did has been rolled back.
class Interrupted : public std::exception {
  public:
    const char *what() const noexcept override { return "Interrupted"; }
};

} // namespace vondal::rename
