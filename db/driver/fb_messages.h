// Message buffers between the program's text values and a prepared statement. Every parameter is
// sent, and every column received, as VARCHAR in the column's own character set, so the server
// does the conversions and the bytes of text pass untouched.
#pragma once

#include "../driver_api.h"
#include "fb_client.h"

#include <string>
#include <vector>

namespace vondal::driver::fb {

// Releases a reference-counted interface object on scope exit.
template <typename T>
struct Released {
    T *object = nullptr;
    ~Released()
    {
        if (object)
            object->release();
    }
    T *operator->() const { return object; }
};

// Disposes a disposable interface object (such as a parameter-buffer builder) on scope exit.
template <typename T>
struct Disposed {
    T *object = nullptr;
    ~Disposed()
    {
        if (object)
            object->dispose();
    }
    T *operator->() const { return object; }
};

class InputMessage {
public:
    InputMessage(const FbClient &client, Firebird::IStatement *statement,
                 const std::vector<std::string> &values);
    ~InputMessage();
    InputMessage(const InputMessage &) = delete;
    InputMessage &operator=(const InputMessage &) = delete;

    Firebird::IMessageMetadata *metadata() const { return metadata_; }
    unsigned char *buffer() { return buffer_.data(); }
    // True when some value, trailing blanks aside, is longer than its parameter can hold.
    bool hasValueTooLong() const { return valueTooLong_; }

private:
    Firebird::IMessageMetadata *metadata_ = nullptr;
    std::vector<unsigned char> buffer_;
    bool valueTooLong_ = false;
};

class OutputMessage {
public:
    OutputMessage(const FbClient &client, Firebird::IStatement *statement);
    ~OutputMessage();
    OutputMessage(const OutputMessage &) = delete;
    OutputMessage &operator=(const OutputMessage &) = delete;

    Firebird::IMessageMetadata *metadata() const { return metadata_; }
    unsigned char *buffer() { return buffer_.data(); }
    Row currentRow(const FbClient &client, Firebird::IAttachment *attachment,
                   Firebird::ITransaction *transaction, const QueryOptions &options);

private:
    struct Column {
        unsigned offset;
        unsigned nullOffset;
        unsigned originalType;
    };
    Firebird::IMessageMetadata *metadata_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::vector<Column> columns_;
};

}  // namespace vondal::driver::fb
