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
    };
    explicit DbError(const QString &message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), message_(message), cause_(cause)
    {
    }
    const QString &message() const { return message_; }
    bool connectionLost() const { return cause_ == Cause::ConnectionLost; }

  private:
    QString message_;
    Cause cause_;
};

} // namespace vondal::db
