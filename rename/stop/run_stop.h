// How a run is stopped from outside while it goes: by a signal, the window closing, or one member
// of a run over several databases failing. A run owns a RunStop, a std::stop_source that follows
// the program's requests (stop_request.h); what the run does is handed its std::stop_token. A stop
// ends the run at its next statement, and each watched connection's std::stop_callback
// (CancelOnStop) cancels the statement it is running, so a run that waits for a lock ends at once
// and rolls back; what it raises then is a db::DbError that says it was cancelled, or Interrupted.
// A cancel can miss: one sent while a request is still on its way to the server, or one that the
// server or the client library does not act on. So while a watched connection still has a
// statement under way, the cancel is sent again every kCancelRepeat, and after kAbandonAfter the
// connection is closed instead (its server rolls the transaction back): the run ends within a
// bounded time whatever the order of events.
#pragma once

#include "db/sql_connection.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

namespace vondal::rename {

class RunStop {
  public:
    enum class Reason { None, Requested, MemberFailed };

    // A run started after the program was asked to end (see stop_request.h) is stopped already.
    RunStop();
    ~RunStop();
    RunStop(const RunStop &) = delete;
    RunStop &operator=(const RunStop &) = delete;

    // Thread-safe (not from a signal handler: see requestStop()). The first reason is kept.
    void stop(Reason reason) noexcept;
    bool stopped() const noexcept { return source_.stop_requested(); }
    Reason reason() const noexcept { return reason_.load(); }
    std::stop_token token() const noexcept { return source_.get_token(); }

  private:
    struct FollowProgram {
        RunStop *run;
        void operator()() const noexcept { run->stop(Reason::Requested); }
    };
    std::stop_source source_;
    std::atomic<Reason> reason_{Reason::None};
    // Last: a request made already stops the run as this is made.
    std::stop_callback<FollowProgram> following_;
};

// Raises Interrupted once `stop` is stopped.
void throwIfStopped(const std::stop_token &stop);

// While it lives, a stop cancels the statement the connection is running and refuses the
// statements after it, and sends the cancel again as above. Only the run's statements are
// watched: a commit, once begun, is never cancelled half way.
class CancelOnStop {
  public:
    static constexpr std::chrono::milliseconds kCancelRepeat{100};
    static constexpr std::chrono::seconds kAbandonAfter{5};

    CancelOnStop(const std::stop_token &stop, db::SqlConnection &connection);
    // Waits for a cancel under way: none comes after the statements are allowed again.
    ~CancelOnStop();
    CancelOnStop(const CancelOnStop &) = delete;
    CancelOnStop &operator=(const CancelOnStop &) = delete;

  private:
    // On the thread that stops, once: the first cancel, and the thread that sends the others.
    struct Cancel {
        CancelOnStop *watch;
        void operator()() const noexcept { watch->cancelled(); }
    };
    void cancelled() noexcept;
    void keepCancelling(const std::stop_token &end);

    db::SqlConnection &connection_;
    std::jthread repeater_;
    std::optional<std::stop_callback<Cancel>> cancel_; // last: its callback uses the above
};

// Work outside a rename's transaction that a stop must end at once all the same: the checks
// before it, a dry run's counts, --check's and --recover's looks. A stop cancels what the
// connections are running and gives up on their opening; the work then ends with Interrupted,
// whatever it raised.
void runStoppably(const QList<db::SqlConnection *> &connections,
                  const std::function<void(const std::stop_token &)> &work);

} // namespace vondal::rename
