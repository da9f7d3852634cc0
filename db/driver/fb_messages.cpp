/*
 * Lays text values into a statement's input message and turns its output message into rows. Both
 * constructors take the server's description, rewrite its fields as nullable VARCHAR and size the
 * buffer from the rewritten layout, so metadata and buffer belong together in a call. Blob columns
 * are the exception on output: they keep their type, and currentRow reads their contents through
 * the attachment and transaction it is given.
 */
#include "fb_messages.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace vondal::driver::fb {
namespace {

// SQL type codes are even and the lowest bit marks a nullable field: SQL_VARYING is 448, or 449
// when nullable. The bit is masked off before types are compared.
constexpr unsigned kNullable = 1;
constexpr unsigned kNoCharSet = 0;
// Wide enough for any number, date or time as text.
constexpr unsigned kNonTextWidth = 64;
// The longest VARCHAR a message can carry.
constexpr size_t kMaxVarchar = 32765;

bool isText(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

// "AB  " gives 2, and a value of nothing but blanks gives 0.
size_t lengthWithoutTrailingBlanks(const std::string &value)
{
    size_t end = value.size();
    while (end > 0 && value[end - 1] == ' ')
        --end;
    return end;
}

} // namespace

InputMessage::InputMessage(ClientPtr client, Firebird::IStatement *statement, const std::vector<std::string> &values)
{
    Status status(client);
    const Owned<Firebird::IMessageMetadata> described(client, statement->getInputMetadata(&status));
    const unsigned count = described->getCount(&status);
    // The loops below index values by parameter number, so the counts must agree first.
    if (count != values.size())
        throw DriverError::fromClient(ErrorKind::Other, "The statement has " + std::to_string(count) +
                                                            " parameters, but " + std::to_string(values.size()) +
                                                            " values were given");
    std::vector<unsigned> types(count), lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        types[i] = described->getType(&status, i) & ~kNullable;
        const size_t describedLength = isText(types[i]) ? described->getLength(&status, i) : 0;
        // Lengths are in bytes. Against a described length of 5, "ABC" with four blanks counts as
        // 3 and fits, while "ABCDEF" is too long.
        if (isText(types[i]) && lengthWithoutTrailingBlanks(values[i]) > describedLength)
            valueTooLong_ = true;
        // The field must hold the whole value, even one longer than its column. "abc" for a
        // described length of 10 gets 10, "42" for an integer gets 2, and an empty value for an
        // integer gets 1.
        const size_t wanted = std::max<size_t>({values[i].size(), describedLength, 1});
        if (wanted > kMaxVarchar) {
            valueTooLong_ = true;
            longerThanAnyMessage_ = std::max(longerThanAnyMessage_, values[i].size());
        }
        lengths[i] = static_cast<unsigned>(std::min(wanted, kMaxVarchar));
    }
    if (longerThanAnyMessage_ > 0)
        return; // nothing can be sent

    const Owned<Firebird::IMetadataBuilder> builder(client, described->getBuilder(&status));
    for (unsigned i = 0; i < count; ++i) {
        builder->setType(&status, i, SQL_VARYING | kNullable);
        builder->setLength(&status, i, lengths[i]);
        builder->setScale(&status, i, 0);
        // Numbers and dates have no character set of their own; a text parameter keeps the one
        // described.
        if (!isText(types[i]))
            builder->setCharSet(&status, i, kNoCharSet);
    }
    // Offsets and total length must come from this rebuilt metadata, since the new types and
    // lengths move the fields.
    metadata_ = Owned<Firebird::IMessageMetadata>(client, builder->getMetadata(&status));
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char *field = buffer_.data() + metadata_->getOffset(&status, i);
        // Each value is sent as not null, so an empty string goes as an empty string.
        auto *isNull = reinterpret_cast<short *>(buffer_.data() + metadata_->getNullOffset(&status, i));
        *isNull = 0;
        // A VARCHAR field is a 2-byte length followed by the bytes. The cast cuts nothing off,
        // because a value above kMaxVarchar has already made the constructor return.
        const auto length = static_cast<ISC_USHORT>(values[i].size());
        std::memcpy(field, &length, sizeof length);
        std::memcpy(field + sizeof length, values[i].data(), length);
    }
}

void InputMessage::refuseValueTooLongForClient() const
{
    if (longerThanAnyMessage_ > 0)
        throw DriverError::fromClient(ErrorKind::Other, "String right truncation: a value of " +
                                                            std::to_string(longerThanAnyMessage_) +
                                                            " bytes is longer than the " + std::to_string(kMaxVarchar) +
                                                            " bytes a parameter can carry");
}

OutputMessage::OutputMessage(ClientPtr client, Firebird::IStatement *statement) : client_(std::move(client))
{
    Status status(client_);
    const Owned<Firebird::IMessageMetadata> described(client_, statement->getOutputMetadata(&status));
    const unsigned count = described->getCount(&status);
    const Owned<Firebird::IMetadataBuilder> builder(client_, described->getBuilder(&status));
    std::vector<unsigned> types(count);
    for (unsigned i = 0; i < count; ++i) {
        types[i] = described->getType(&status, i) & ~kNullable;
        // Left as described, the field receives the blob's id, which readBlob needs.
        if (types[i] == SQL_BLOB)
            continue;
        const bool text = isText(types[i]);
        builder->setType(&status, i, SQL_VARYING | kNullable);
        builder->setLength(&status, i, text ? described->getLength(&status, i) : kNonTextWidth);
        builder->setScale(&status, i, 0);
        if (!text)
            builder->setCharSet(&status, i, kNoCharSet);
    }
    metadata_ = Owned<Firebird::IMessageMetadata>(client_, builder->getMetadata(&status));
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    // The original type is kept because the rebuilt metadata says VARCHAR for CHAR columns and
    // numbers alike, and currentRow must tell them apart.
    for (unsigned i = 0; i < count; ++i)
        columns_.push_back({metadata_->getOffset(&status, i), metadata_->getNullOffset(&status, i), types[i]});
}

std::string OutputMessage::readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                                    ISC_QUAD *id)
{
    Status status(client_);
    Owned<Firebird::IBlob> blob(client_, attachment->openBlob(&status, transaction, id, 0, nullptr));
    std::string bytes;
    char chunk[32 * 1024];
    for (;;) {
        unsigned got = 0;
        // Only the end of the blob stops the loop. A segment longer than the chunk arrives in
        // pieces, the rest with the next call.
        if (blob->getSegment(&status, sizeof chunk, chunk, &got) == Firebird::IStatus::RESULT_NO_DATA)
            break;
        bytes.append(chunk, got);
    }
    blob.end([&](Firebird::IBlob *done) { done->close(&status); });
    return bytes;
}

Row OutputMessage::currentRow(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                              const QueryOptions &options)
{
    Row row;
    row.reserve(columns_.size());
    for (const Column &column : columns_) {
        // Checked first, because the field of a null column holds no usable length or blob id.
        if (*reinterpret_cast<const short *>(buffer_.data() + column.nullOffset)) {
            row.emplace_back(std::nullopt);
            continue;
        }
        unsigned char *field = buffer_.data() + column.offset;
        if (column.originalType == SQL_BLOB) {
            row.emplace_back(readBlob(attachment, transaction, reinterpret_cast<ISC_QUAD *>(field)));
            continue;
        }
        ISC_USHORT length;
        std::memcpy(&length, field, sizeof length);
        std::string value(reinterpret_cast<const char *>(field + sizeof length), length);
        // Only CHAR pads with blanks: "AB" from a CHAR(5) arrives as "AB" and three blanks.
        // Trailing blanks in a VARCHAR are data and stay.
        if (options.trimChar && column.originalType == SQL_TEXT)
            value.resize(lengthWithoutTrailingBlanks(value));
        row.emplace_back(std::move(value));
    }
    return row;
}

} // namespace vondal::driver::fb
