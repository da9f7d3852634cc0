// The error that the access layer raises; its message is the text the operator reads.
#pragma once

#include <QString>

#include <stdexcept>

namespace vondal::db {

class DbError : public std::runtime_error {
  public:
    enum class Cause {
        Other,
        ConnectionLost, // an open connection stopped answering; it has been dropped
        // Another transaction changed a row this one meant to change (an update conflict or a
        // deadlock): the work rolled back and may be tried again as it was.
        Conflict,
        // Another transaction holds a row this one meant to change, and the wait for it was not
        // made (WaitOnLocks off) or ran out (LockTimeout).
        LockHeld,
        // The statement was cancelled, or refused once its connection's statements were: a stop
        // came (see rename/stop/run_stop.h).
        Cancelled,
    };
    explicit DbError(const QString &message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), message_(message), cause_(cause)
    {
    }
    const QString &message() const { return message_; }
    Cause cause() const { return cause_; }
    bool connectionLost() const { return cause_ == Cause::ConnectionLost; }
    bool conflict() const { return cause_ == Cause::Conflict; }
    bool cancelled() const { return cause_ == Cause::Cancelled; }
    // Met another transaction's row: a conflict or a lock held.
    bool metOtherWriter() const { return cause_ == Cause::Conflict || cause_ == Cause::LockHeld; }

  private:
    QString message_;
    Cause cause_;
};

} // namespace vondal::db
