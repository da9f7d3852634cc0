// Work on several databases at once: each call on a thread of its own, so that the calls wait on
// their servers together rather than in turn (the client library serves an attachment from one
// thread at a time, and each call uses its own).
#pragma once

#include <QtGlobal>

#include <exception>
#include <functional>
#include <vector>

namespace vondal::db {

// Runs work(i) for every i in [0, count) at once and returns when every call has ended, with
// each call's exception, or none where it succeeded. A single call runs on the calling thread.
// The calls must read a Qt container they share through its const members only (at(), or a const
// reference): a non-const operator[] detaches a list whose data is shared with another, and calls
// detaching at once free the shared data under its other owner.
std::vector<std::exception_ptr> atOnce(qsizetype count, const std::function<void(qsizetype)> &work);

// As atOnce, then raises the first failed call's exception, in the order of i.
void allAtOnce(qsizetype count, const std::function<void(qsizetype)> &work);

} // namespace vondal::db
