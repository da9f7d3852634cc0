// Message buffers between the program's text values and a prepared statement. Every parameter is
// sent, and every column received, as VARCHAR in the column's own character set, so the server
// does the conversions and the bytes of text pass untouched.
#pragma once

#include "../driver_api.h"
#include "fb_owned.h"

#include <string>
#include <vector>

namespace vondal::driver::fb {

class InputMessage {
  public:
    InputMessage(ClientPtr client, Firebird::IStatement *statement, const std::vector<std::string> &values);

    Firebird::IMessageMetadata *metadata() const { return metadata_.get(); }
    unsigned char *buffer() { return buffer_.data(); }
    // True when some value, trailing blanks aside, is longer than its parameter can hold, or
    // longer than any message can carry: such a value cannot equal anything stored.
    bool hasValueTooLong() const { return valueTooLong_; }
    // Raises the driver's own error when some value is longer than any message can carry. A value
    // that is only longer than its column is sent whole, so the server refuses it with its own
    // truncation error instead of storing a shortened code.
    void refuseValueTooLongForClient() const;

  private:
    Owned<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
    bool valueTooLong_ = false;
    size_t longerThanAnyMessage_ = 0; // the length of such a value, 0 when there is none
};

class OutputMessage {
  public:
    OutputMessage(ClientPtr client, Firebird::IStatement *statement);

    Firebird::IMessageMetadata *metadata() const { return metadata_.get(); }
    unsigned char *buffer() { return buffer_.data(); }
    Row currentRow(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const QueryOptions &options);

  private:
    struct Column {
        unsigned offset;
        unsigned nullOffset;
        unsigned originalType;
    };
    std::string readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, ISC_QUAD *id);

    ClientPtr client_;
    Owned<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
    std::vector<Column> columns_;
};

} // namespace vondal::driver::fb
