#include "run_retry.h"

#include "rename/stop/stop_request.h"

#include <chrono>
#include <thread>

namespace vondal::rename {
namespace {

// Sleeps, in short steps so that a stop is not kept waiting; false when one came.
bool pauseUnlessStopped(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stopRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !stopRequested();
}

} // namespace

RunEnd retriedOnConflict(Progress &progress, const std::function<int()> &retries, const std::function<RunEnd()> &once)
{
    QStringList earlier;
    for (int attempt = 1;; ++attempt) {
        RunEnd end = once();
        end.retries = earlier;
        const int tries = 1 + retries();
        if (!end.conflicted || attempt >= tries)
            return end;
        // The error's lines, without the last, which says that everything was rolled back.
        QStringList lines = end.detail.split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() > 1)
            lines.removeLast();
        const QString why = lines.join(QStringLiteral("; "));
        earlier << why;
        const int pauseMs = kFirstRetryPauseMs << (attempt - 1);
        progress.retrying(attempt + 1, tries, why, pauseMs);
        if (!pauseUnlessStopped(pauseMs)) {
            RunEnd stopped{Outcome::Interrupted};
            stopped.retries = earlier;
            return stopped;
        }
    }
}

} // namespace vondal::rename
