#include "fb_attachment.h"

#include "fb_error.h"
#include "fb_messages.h"

#include <ibase.h>

namespace vondal::driver::fb {
namespace {

Firebird::ITransaction *handleOf(Transaction &transaction)
{
    return static_cast<FbTransaction &>(transaction).handle();
}

} // namespace

Owned<Firebird::IStatement> FbAttachment::prepare(Firebird::ITransaction *transaction, const std::string &sql)
{
    Status status(client_);
    return Owned<Firebird::IStatement>(client_, handle()->prepare(&status, transaction, 0, sql.c_str(), dialect_,
                                                                  Firebird::IStatement::PREPARE_PREFETCH_METADATA));
}

std::unique_ptr<Transaction> FbAttachment::startTransaction(const TransactionOptions &options)
{
    return callClient(client_, [&](Status &status) {
        Disposed<Firebird::IXpbBuilder> tpb{
            client_->util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0)};
        tpb->insertTag(&status, options.readOnly ? isc_tpb_read : isc_tpb_write);
        if (options.readCommitted) {
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
        } else {
            tpb->insertTag(&status, isc_tpb_concurrency);
        }
        tpb->insertTag(&status, options.waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
        if (!options.undoLog)
            tpb->insertTag(&status, isc_tpb_no_auto_undo);
        Owned<Firebird::ITransaction> transaction(
            client_, handle()->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status)));
        return std::unique_ptr<Transaction>(
            std::make_unique<FbTransaction>(client_, attachment_, std::move(transaction)));
    });
}

std::vector<Row> FbAttachment::query(Transaction &transaction, const std::string &sql,
                                     const std::vector<std::string> &params, const QueryOptions &options)
{
    return callClient(client_, [&](Status &status) {
        Firebird::ITransaction *tra = handleOf(transaction);
        Owned<Firebird::IStatement> statement = prepare(tra, sql);
        InputMessage input(client_, statement.get(), params);
        if (input.hasValueTooLong())
            return std::vector<Row>{};
        OutputMessage output(client_, statement.get());
        Owned<Firebird::IResultSet> cursor(
            client_, statement->openCursor(&status, tra, input.metadata(), input.buffer(), output.metadata(), 0));
        std::vector<Row> rows;
        while (cursor->fetchNext(&status, output.buffer()) == Firebird::IStatus::RESULT_OK)
            rows.push_back(output.currentRow(handle(), tra, options));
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
        input.refuseValueTooLongForClient();
        statement->execute(&status, tra, input.metadata(), input.buffer(), nullptr, nullptr);
        return static_cast<std::uint64_t>(statement->getAffectedRecords(&status));
    });
}

void FbAttachment::ping()
{
    callClient(
        client_, [&](Status &status) { handle()->ping(&status); }, ErrorKind::ConnectionLost);
}

} // namespace vondal::driver::fb
