/*
 * Wakes the relay through an event, with quit_ telling a quit from a stop.
 */
#include "stop_wake.h"

#include <windows.h>

#include <stdexcept>

namespace vondal::rename {

StopWake::StopWake()
{
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event_)
        throw std::runtime_error("cannot set up the stop relay");
}

StopWake::~StopWake()
{
    CloseHandle(event_);
}

void StopWake::wake(bool quit) noexcept
{
    // Set before the event, so the waiter it releases sees the quit.
    if (quit)
        quit_ = true;
    SetEvent(event_);
}

bool StopWake::waitForStop()
{
    return WaitForSingleObject(event_, INFINITE) == WAIT_OBJECT_0 && !quit_;
}

} // namespace vondal::rename
