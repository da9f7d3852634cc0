// The error that the access layer raises; its message is the text the operator reads.
#pragma once

#include <QString>

#include <stdexcept>

namespace vondal::db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

}  // namespace vondal::db
