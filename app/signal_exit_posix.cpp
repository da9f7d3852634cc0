#include "signal_exit.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace vondal::app {

// A pipe that the bridge's thread writes and a socket notifier reads. A call posted to the window
// from that thread instead, delivered inside a warning dialog's own event loop, left the embedded
// engine's detach spinning when the window closed its connection (seen every time with the
// dialog open, never without it); the notifier's wake does not.
struct SignalExit::Wake {
    int ends[2] = {-1, -1};
    ~Wake()
    {
        for (int &end : ends)
            if (end >= 0)
                close(std::exchange(end, -1));
    }
};

std::function<void()> SignalExit::afterStop()
{
    return [write = wake_->ends[1]] {
        const char byte = 1;
        (void)!::write(write, &byte, 1);
    };
}

SignalExit::SignalExit(QWidget &mainWindow)
    : mainWindow_(mainWindow), wake_([] {
          auto wake = std::make_unique<Wake>();
          if (pipe2(wake->ends, O_CLOEXEC | O_NONBLOCK) != 0)
              throw std::runtime_error("cannot set up the signal pipe");
          return wake;
      }())
{
    auto *notifier = new QSocketNotifier(wake_->ends[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char drained[64];
        while (read(wake_->ends[0], drained, sizeof drained) > 0) {
        }
        endProgram();
    });
}

SignalExit::~SignalExit() = default;

} // namespace vondal::app
