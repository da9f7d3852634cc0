// How a request to stop wakes the relay thread (stop_request.h), the platform's way: from a
// signal handler here, where only a pipe's byte may be written; from the console's control thread
// on Windows, which may set an event.
#pragma once

#include <atomic>

namespace vondal::rename {

class StopWake {
  public:
    StopWake(); // raises std::runtime_error when the platform will not give one
    ~StopWake();
    StopWake(const StopWake &) = delete;
    StopWake &operator=(const StopWake &) = delete;

    // Async-signal-safe. `quit` ends the relay instead of stopping runs.
    void wake(bool quit) noexcept;
    // Blocks until woken; false when woken to quit (or when the wake is broken).
    bool waitForStop();

  private:
    int ends_[2] = {-1, -1}; // POSIX: the pipe
    void *event_ = nullptr;  // Windows: an auto-reset event, and whether it was set to quit
    std::atomic<bool> quit_{false};
};

} // namespace vondal::rename
