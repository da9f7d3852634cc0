// The one way signals reach the runs, for the window and the command line alike: SIGINT and
// SIGTERM while a bridge lives, and on Windows the console's events as those (Ctrl+C and
// Ctrl+Break as SIGINT; the console closing, the user logging off and the machine shutting down as
// SIGTERM). Each stops every run under way at once (its running statement cancelled, also one
// waiting for a lock, a connection still opening given up on), and then `afterStop` is called on
// the bridge's own thread: the window ends its event loop from there. The database client's
// engine is told to leave these signals to the program.
#pragma once

#include "rename/stop/stop_request.h"

#include <functional>

namespace vondal::program {

class SignalBridge {
  public:
    // One per process.
    explicit SignalBridge(std::function<void()> afterStop = {});
    // The program is done with its run: on Windows a console that is closing, whose handler
    // waits for this within the five seconds Windows gives, lets the process end now.
    ~SignalBridge();
    SignalBridge(const SignalBridge &) = delete;
    SignalBridge &operator=(const SignalBridge &) = delete;

  private:
    rename::StopRelay relay_;
};

} // namespace vondal::program
