// How a run is stopped from outside while it goes: by a signal, the window closing, or one member
// of a run over several databases failing. A run's stop is a std::stop_source: a stop ends the
// run at its next statement, and each watched connection's std::stop_callback cancels the
// statement it is running, so a run that waits for a lock ends at once and rolls back; what it
// raises then is a db::DbError that says it was cancelled, or Interrupted. A cancel can miss: one sent while a request
// is still on its way to the server, or one that the server or the client library does not act on. So while a watched
// connection still has a statement under way, the cancel is sent again every kCancelRepeat, and after kAbandonAfter the
// connection is closed instead (its server rolls the transaction back): the run ends within a bounded time whatever the
// order of events.
#pragma once

#include "db/sql_connection.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vondal::rename {

class RunStop {
  public:
    enum class Reason { None, Requested, MemberFailed };
    static constexpr std::chrono::milliseconds kCancelRepeat{100};
    static constexpr std::chrono::seconds kAbandonAfter{5};

    // A run started after the program was asked to end (see stop_request.h) is stopped already.
    RunStop();
    ~RunStop();
    RunStop(const RunStop &) = delete;
    RunStop &operator=(const RunStop &) = delete;

    // Thread-safe (not from a signal handler: see requestStop()). The first reason is kept.
    void stop(Reason reason) noexcept;
    bool stopped() const noexcept;
    Reason reason() const noexcept { return reason_.load(); }
    // Stopped once a stop was asked of this run (a request of the program's that no relay passed
    // on is seen by stopped() alone).
    std::stop_token token() const noexcept { return source_.get_token(); }
    // Raises Interrupted once a stop was requested.
    void throwIfStopped() const;

    // While it lives, a stop cancels the statement the connection is running and refuses the
    // statements after it. Only the run's statements are watched: a commit, once begun, is never
    // cancelled half way.
    class Watch {
      public:
        Watch(const RunStop &stop, db::SqlConnection &connection);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

      private:
        // Cancels the connection's statement at the stop, on the thread that stops.
        struct Cancel {
            db::SqlConnection *connection;
            void operator()() const noexcept { connection->cancelStatements(); }
        };
        const RunStop &stop_;
        db::SqlConnection &connection_;
        std::optional<std::stop_callback<Cancel>> cancel_;
    };

  private:
    // Runs from the first stop until the RunStop ends.
    void keepCancelling(const std::stop_token &token);

    std::stop_source source_;
    std::atomic<Reason> reason_{Reason::None};
    // The connections watched, for the cancels sent again after the first. Watching a connection
    // changes nothing of the stop itself: a run that may only look at its stop can still have a
    // connection of its own watched.
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    mutable std::vector<db::SqlConnection *> watched_;
    std::jthread canceller_; // last: it ends before what it uses
};

// Work outside a rename's transaction that a stop must end at once all the same: the checks
// before it, a dry run's counts, --check's and --recover's looks. A stop cancels what the
// connections are running and gives up on their opening; the work then ends with Interrupted,
// whatever it raised.
void runStoppably(const QList<db::SqlConnection *> &connections, const std::function<void(const RunStop &)> &work);

} // namespace vondal::rename
