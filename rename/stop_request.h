// A request to stop the program, made from a signal handler. The rename run looks at it before
// every statement and before its commit, and rolls back rather than go on, so a rename that a
// signal interrupts leaves the database exactly as it was.
#pragma once

#include <exception>

namespace vondal::rename {

// Async-signal-safe.
void requestStop() noexcept;
bool stopRequested() noexcept;

// Raised by a run that stopped on request; everything it did has been rolled back.
class Interrupted : public std::exception {
  public:
    const char *what() const noexcept override { return "Interrupted"; }
};

} // namespace vondal::rename
