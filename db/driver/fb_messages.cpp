#include "fb_messages.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace vondal::driver::fb {
namespace {

constexpr unsigned kNullable = 1;
constexpr unsigned kNoCharSet = 0;
// Wide enough for any number, date or time as text.
constexpr unsigned kNonTextWidth = 64;
constexpr size_t kMaxVarchar = 32765;

bool isText(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

size_t lengthWithoutTrailingBlanks(const std::string &value)
{
    size_t end = value.size();
    while (end > 0 && value[end - 1] == ' ')
        --end;
    return end;
}

std::string readBlob(const FbClient &client, Firebird::IAttachment *attachment,
                     Firebird::ITransaction *transaction, ISC_QUAD *id)
{
    Status status(client);
    Firebird::IBlob *blob = attachment->openBlob(&status, transaction, id, 0, nullptr);
    std::string bytes;
    char chunk[32 * 1024];
    try {
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
            if (result == Firebird::IStatus::RESULT_NO_DATA)
                break;
            bytes.append(chunk, got);
        }
        blob->close(&status);
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

}  // namespace

InputMessage::InputMessage(const FbClient &client, Firebird::IStatement *statement,
                           const std::vector<std::string> &values)
{
    Status status(client);
    Released<Firebird::IMessageMetadata> described{statement->getInputMetadata(&status)};
    const unsigned count = described->getCount(&status);
    if (count != values.size())
        throw DriverError(ErrorKind::Other,
                          "The statement has " + std::to_string(count) + " parameters, but " +
                              std::to_string(values.size()) + " values were given");
    Released<Firebird::IMetadataBuilder> builder{described->getBuilder(&status)};
    std::vector<unsigned> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = described->getType(&status, i) & ~kNullable;
        const bool text = isText(type);
        const size_t described_length = text ? described->getLength(&status, i) : 0;
        if (text && lengthWithoutTrailingBlanks(values[i]) > described_length)
            valueTooLong_ = true;
        // A value is never cut to fit: a too-long one is sent whole, so the server refuses it
        // with its own truncation error instead of storing a shortened code.
        const size_t wanted = std::max<size_t>({values[i].size(), described_length, 1});
        if (wanted > kMaxVarchar)
            throw DriverError(ErrorKind::Other, "string right truncation: a value of " +
                                                    std::to_string(values[i].size()) + " bytes is longer than any column");
        lengths[i] = static_cast<unsigned>(wanted);
        builder->setType(&status, i, SQL_VARYING | kNullable);
        builder->setLength(&status, i, lengths[i]);
        builder->setScale(&status, i, 0);
        if (!text)
            builder->setCharSet(&status, i, kNoCharSet);
    }
    metadata_ = builder->getMetadata(&status);
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char *field = buffer_.data() + metadata_->getOffset(&status, i);
        auto *isNull = reinterpret_cast<short *>(buffer_.data() + metadata_->getNullOffset(&status, i));
        *isNull = 0;
        const auto length = static_cast<ISC_USHORT>(values[i].size());
        std::memcpy(field, &length, sizeof length);
        std::memcpy(field + sizeof length, values[i].data(), length);
    }
}

InputMessage::~InputMessage()
{
    if (metadata_)
        metadata_->release();
}

OutputMessage::OutputMessage(const FbClient &client, Firebird::IStatement *statement)
{
    Status status(client);
    Released<Firebird::IMessageMetadata> described{statement->getOutputMetadata(&status)};
    const unsigned count = described->getCount(&status);
    Released<Firebird::IMetadataBuilder> builder{described->getBuilder(&status)};
    std::vector<unsigned> types(count);
    for (unsigned i = 0; i < count; ++i) {
        types[i] = described->getType(&status, i) & ~kNullable;
        if (types[i] == SQL_BLOB)
            continue;
        const bool text = isText(types[i]);
        builder->setType(&status, i, SQL_VARYING | kNullable);
        builder->setLength(&status, i, text ? described->getLength(&status, i) : kNonTextWidth);
        builder->setScale(&status, i, 0);
        if (!text)
            builder->setCharSet(&status, i, kNoCharSet);
    }
    metadata_ = builder->getMetadata(&status);
    buffer_.assign(metadata_->getMessageLength(&status), 0);
    for (unsigned i = 0; i < count; ++i)
        columns_.push_back({metadata_->getOffset(&status, i), metadata_->getNullOffset(&status, i),
                            types[i]});
}

OutputMessage::~OutputMessage()
{
    if (metadata_)
        metadata_->release();
}

Row OutputMessage::currentRow(const FbClient &client, Firebird::IAttachment *attachment,
                              Firebird::ITransaction *transaction, const QueryOptions &options)
{
    Row row;
    row.reserve(columns_.size());
    for (const Column &column : columns_) {
        if (*reinterpret_cast<const short *>(buffer_.data() + column.nullOffset)) {
            row.emplace_back(std::nullopt);
            continue;
        }
        unsigned char *field = buffer_.data() + column.offset;
        if (column.originalType == SQL_BLOB) {
            row.emplace_back(readBlob(client, attachment, transaction, reinterpret_cast<ISC_QUAD *>(field)));
            continue;
        }
        ISC_USHORT length;
        std::memcpy(&length, field, sizeof length);
        std::string value(reinterpret_cast<const char *>(field + sizeof length), length);
        if (options.trimChar && column.originalType == SQL_TEXT)
            value.resize(lengthWithoutTrailingBlanks(value));
        row.emplace_back(std::move(value));
    }
    return row;
}

}  // namespace vondal::driver::fb
