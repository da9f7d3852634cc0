/*
 * Holds the request in one process-wide flag that nothing here clears.
 */
#include "stop_request.h"

#include <atomic>

namespace vondal::rename {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");

} // namespace

void requestStop() noexcept
{
    // Relaxed order is enough: no other data is published through the flag.
    requested.store(true, std::memory_order_relaxed);
}

bool stopRequested() noexcept
{
    return requested.load(std::memory_order_relaxed);
}

} // namespace vondal::rename
