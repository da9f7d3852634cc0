/*
 * Moves a blocking request to a worker thread and brings its answers back through a locked queue.
 * The caller's thread drains the queue, or reports the wait while it is empty, and raises the
 * request's exception only after delivering the answers posted before it.
 */
#include "answers_aside.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace vondal::rename {
namespace {

// Often enough for a window to repaint smoothly; the reports themselves are cheap.
constexpr std::chrono::milliseconds kTick{100};

} // namespace

void runAside(const std::function<void(const PostAnswer &)> &request,
              const std::function<void(const StatementAnswer &)> &onAnswer,
              const std::function<void(std::chrono::milliseconds waited)> &onWait)
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<StatementAnswer> answers;
    bool done = false;
    std::exception_ptr failure;
    const PostAnswer post = [&](const StatementAnswer &answer) {
        const std::lock_guard lock(mutex);
        answers.push_back(answer);
        arrived.notify_one();
    };
    std::thread worker([&] {
        try {
            request(post);
        } catch (...) {
            // An exception leaving the thread's function would terminate the program. Written
            // without the lock, as the caller reads it only after join().
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        arrived.notify_one();
    });
    auto since = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex);
    for (;;) {
        arrived.wait_for(lock, kTick, [&] { return done || !answers.empty(); });
        // `done` alone is not enough: the last answer may still be queued.
        if (answers.empty() && done)
            break;
        if (answers.empty()) {
            lock.unlock();
            onWait(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since));
            lock.lock();
            continue;
        }
        while (!answers.empty()) {
            const StatementAnswer answer = answers.front();
            answers.pop_front();
            // Released during the callback so that the worker can go on posting.
            lock.unlock();
            onAnswer(answer);
            lock.lock();
        }
        // Restarted after the callbacks, so their own time does not count as waiting.
        since = std::chrono::steady_clock::now();
    }
    lock.unlock();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vondal::rename
