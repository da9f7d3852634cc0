/*
 * Runs SQL, starts transactions, settles limbo ones and cancels work on one open Firebird
 * attachment. Most methods do their work inside callClient, which supplies a status that throws
 * and turns a Firebird error into a DriverError, while handle() supplies the attachment or raises
 * ConnectionLost. Both query and execute prepare the statement, lay the text values into an
 * InputMessage and run in the caller's transaction; query reads its rows back through an
 * OutputMessage. The info methods parse byte answers by hand.
 */
#include "fb_attachment.h"

#include "fb_error.h"
#include "fb_messages.h"

#include <ibase.h>

#include <algorithm>

namespace vondal::driver::fb {
namespace {

// The cast is unchecked, so the transaction must be one that this driver made.
Firebird::ITransaction *handleOf(Transaction &transaction)
{
    return static_cast<FbTransaction &>(transaction).handle();
}

// Info answers carry their numbers least significant byte first.
std::uint64_t littleEndian(const unsigned char *bytes, size_t length)
{
    std::uint64_t value = 0;
    // Goes from the last byte down: 2C 01 gives 1, then 1 * 256 + 44 = 300. Past 8 bytes the
    // highest would be shifted out, so callers that read a number's length from the answer refuse
    // more than 8.
    for (size_t i = length; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}

} // namespace

Firebird::IAttachment *FbAttachment::handle() const
{
    if (!*attachment_)
        throw DriverError::fromClient(ErrorKind::ConnectionLost, "The attachment has been let go");
    return attachment_->get();
}

// A failure leaves here as a Firebird exception, so call this inside callClient, which translates
// it.
Owned<Firebird::IStatement> FbAttachment::prepare(Firebird::ITransaction *transaction, const std::string &sql)
{
    Status status(client_);
    // Length 0 means that the text ends at its null byte. The prefetch brings the statement type
    // and both message descriptions along with the prepare, sparing round trips when the messages
    // are built.
    return Owned<Firebird::IStatement>(client_, handle()->prepare(&status, transaction, 0, sql.c_str(), dialect_,
                                                                  Firebird::IStatement::PREPARE_PREFETCH_METADATA));
}

std::unique_ptr<Transaction> FbAttachment::startTransaction(const TransactionOptions &options)
{
    return callClient(client_, [&](Status &status) {
        Disposed<Firebird::IXpbBuilder> tpb = transactionParameters(client_, status, options);
        Owned<Firebird::ITransaction> transaction(
            client_, handle()->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status)));
        // The transaction gets the shared pointer, not the raw handle, so it refers to the same
        // slot as this object.
        return std::unique_ptr<Transaction>(
            std::make_unique<FbTransaction>(client_, std::vector{attachment_}, std::move(transaction)));
    });
}

std::vector<Row> FbAttachment::query(Transaction &transaction, const std::string &sql,
                                     const std::vector<std::string> &params, const QueryOptions &options)
{
    return callClient(client_, [&](Status &status) {
        Firebird::ITransaction *tra = handleOf(transaction);
        Owned<Firebird::IStatement> statement = prepare(tra, sql);
        InputMessage input(client_, statement.get(), params);
        // Nothing is executed in this case: the caller gets no rows instead of the server's
        // truncation error.
        if (input.hasValueTooLong())
            return std::vector<Row>{};
        OutputMessage output(client_, statement.get());
        // A singleton's row comes back with the execution itself.
        if (options.oneRow || statement->getType(&status) == isc_info_sql_stmt_exec_procedure) {
            statement->execute(&status, tra, input.metadata(), input.buffer(), output.metadata(), output.buffer());
            return std::vector<Row>{output.currentRow(handle(), tra, options)};
        }
        Owned<Firebird::IResultSet> cursor(
            client_, statement->openCursor(&status, tra, input.metadata(), input.buffer(), output.metadata(), 0));
        std::vector<Row> rows;
        // Every fetch overwrites the same buffer, so the row is copied out, blobs included, before
        // the next one.
        while (cursor->fetchNext(&status, output.buffer()) == Firebird::IStatus::RESULT_OK) {
            // With eachRow set the rows go to the callback one by one and the returned list stays
            // empty.
            if (options.eachRow)
                options.eachRow(output.currentRow(handle(), tra, options));
            else
                rows.push_back(output.currentRow(handle(), tra, options));
        }
        cursor.end([&](Firebird::IResultSet *done) { done->close(&status); });
        return rows;
    });
}

std::uint64_t FbAttachment::execute(Transaction &transaction, const std::string &sql,
                                    const std::vector<std::string> &params)
{
    return callClient(client_, [&](Status &status) {
        Firebird::ITransaction *tra = handleOf(transaction);
        Owned<Firebird::IStatement> statement = prepare(tra, sql);
        InputMessage input(client_, statement.get(), params);
        // Must come before the execution: for such a value the constructor stopped early and left
        // neither metadata nor buffer to send.
        input.refuseValueTooLongForClient();
        statement->execute(&status, tra, input.metadata(), input.buffer(), nullptr, nullptr);
        return static_cast<std::uint64_t>(statement->getAffectedRecords(&status));
    });
}

std::vector<std::int64_t> FbAttachment::limboTransactions()
{
    return callClient(client_, [&](Status &status) {
        const unsigned char items[] = {isc_info_limbo, isc_info_end};
        // The remote protocol carries an info answer of at most 32 KB.
        std::vector<unsigned char> answer(32000);
        handle()->getInfo(&status, sizeof items, items, static_cast<unsigned>(answer.size()), answer.data());
        std::vector<std::int64_t> ids;
        // isc_info_limbo, a 2-byte length, the number in that many bytes; again for each.
        for (size_t at = 0; at + 3 <= answer.size() && answer[at] == isc_info_limbo;) {
            const auto length = static_cast<size_t>(littleEndian(&answer[at + 1], 2));
            // A longer number would not fit an id, and an entry running past the buffer would be
            // read out of bounds. Either ends the walk and keeps the ids gathered so far.
            if (length > 8 || at + 3 + length > answer.size())
                break;
            ids.push_back(static_cast<std::int64_t>(littleEndian(&answer[at + 3], length)));
            // An entry with a 4-byte number takes 7 bytes, so after one at 0 the next tag is
            // looked for at 7.
            at += 3 + length;
        }
        return ids;
    });
}

std::int64_t FbAttachment::lastTransactionBegun()
{
    return callClient(client_, [&](Status &status) {
        // The header's "next transaction" is the number last given out.
        const unsigned char items[] = {isc_info_next_transaction, isc_info_end};
        unsigned char answer[32] = {};
        handle()->getInfo(&status, sizeof items, items, sizeof answer, answer);
        if (answer[0] != isc_info_next_transaction)
            throw DriverError::fromClient(ErrorKind::Other, "The server did not say which transaction began last");
        const auto length = static_cast<size_t>(littleEndian(&answer[1], 2));
        // With at most 8 bytes the number ends by answer[10], inside the buffer. A length of 0
        // would otherwise read as transaction 0.
        if (length == 0 || length > 8)
            throw DriverError::fromClient(ErrorKind::Other, "The server did not say which transaction began last");
        return static_cast<std::int64_t>(littleEndian(&answer[3], length));
    });
}

void FbAttachment::resolveLimbo(std::int64_t id, bool commit)
{
    callClient(client_, [&](Status &status) {
        // A number of up to 32 bits reconnects with 4 bytes, a larger one with 8.
        const std::uint64_t number = static_cast<std::uint64_t>(id);
        unsigned char bytes[8];
        const unsigned length = number > 0xffffffffu ? 8 : 4;
        // Least significant byte first, the order littleEndian reads: 300 goes out as 2C 01 00 00.
        for (unsigned i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>(number >> (8 * i));
        Owned<Firebird::ITransaction> transaction(client_, handle()->reconnectTransaction(&status, length, bytes));
        // Settles only this database's part of a two-phase commit; another database that took part
        // needs its own call.
        transaction.end([&](Firebird::ITransaction *limbo) {
            if (commit)
                limbo->commit(&status);
            else
                limbo->rollback(&status);
        });
    });
}

void FbAttachment::cancel() noexcept
{
    Firebird::IAttachment *attachment = attachment_->get();
    if (!attachment)
        return;
    // A throwing status would end the program here, since no exception may leave a noexcept
    // method; an error is only recorded.
    CheckedStatus status(client_);
    attachment->cancelOperation(&status, fb_cancel_raise);
}

void FbAttachment::forceClose() noexcept
{
    Firebird::IAttachment *attachment = attachment_->get();
    if (!attachment)
        return;
    CheckedStatus status(client_);
    // Abort breaks the connection off instead of asking the running call to stop, as cancel does.
    // The slot is not emptied, so handle() still returns the pointer afterwards.
    attachment->cancelOperation(&status, fb_cancel_abort);
}

std::string FbAttachment::databaseIdentity()
{
    return callClient(client_, [&](Status &status) {
        const unsigned char items[] = {isc_info_db_id, isc_info_end};
        std::vector<unsigned char> answer(4096);
        handle()->getInfo(&status, sizeof items, items, static_cast<unsigned>(answer.size()), answer.data());
        // isc_info_db_id, a 2-byte length, then a count of strings, each a length byte and its
        // bytes: the file's full path, then the site's name.
        if (answer[0] != isc_info_db_id)
            throw DriverError::fromClient(ErrorKind::Other, "The server did not name the database");
        // For the path /a.fdb and the site srv the length is 1 + 7 + 4 = 12, so end is 15: the
        // strings start at 4 and 11, and the result is srv:/a.fdb. The minimum keeps the walk
        // inside the buffer if the stated length is larger.
        const size_t end = std::min<size_t>(answer.size(), 3 + littleEndian(&answer[1], 2));
        std::vector<std::string> names;
        size_t at = 4;
        for (unsigned n = answer[3]; n > 0 && at < end; --n) {
            const size_t length = answer[at];
            if (at + 1 + length > end)
                break;
            names.emplace_back(reinterpret_cast<const char *>(&answer[at + 1]), length);
            at += 1 + length;
        }
        if (names.empty())
            throw DriverError::fromClient(ErrorKind::Other, "The server did not name the database");
        // Without a site name the result still starts with the colon.
        const std::string site = names.size() > 1 ? names[1] : std::string();
        return site + ':' + names[0];
    });
}

void FbAttachment::ping()
{
    // An error that classify does not recognise counts as a lost connection here, where the other
    // methods report it as Other.
    callClient(
        client_, [&](Status &status) { handle()->ping(&status); }, ErrorKind::ConnectionLost);
}

} // namespace vondal::driver::fb
