// Ctrl+C or SIGTERM while one lives: the run under way is stopped, its running statements
// cancelled, and it rolls back; the exit code then names the signal.
#pragma once

#include "rename/stop/stop_request.h"

namespace vondal::cli {

class StopOnSignals {
  public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

  private:
    rename::StopRelay relay_;
};

// The number of the signal that stopped the program's run; 0 when none did.
int stoppingSignal();

} // namespace vondal::cli
