#include "fb_transaction.h"

#include "fb_error.h"

#include <ibase.h>

namespace vondal::driver::fb {

Disposed<Firebird::IXpbBuilder> transactionParameters(const ClientPtr &client, Status &status,
                                                      const TransactionOptions &options)
{
    Disposed<Firebird::IXpbBuilder> tpb{client->util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0)};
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
    return tpb;
}

Firebird::ITransaction *FbTransaction::handle() const
{
    if (!transaction_)
        throw DriverError::fromClient(ErrorKind::Other, "The transaction has already ended");
    return transaction_.get();
}

void FbTransaction::commit()
{
    handle();
    callClient(client_, [&](Status &status) {
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->commit(&status); });
    });
}

void FbTransaction::commitRetaining()
{
    callClient(client_, [&](Status &status) { handle()->commitRetaining(&status); });
}

void FbTransaction::prepare(const std::string &description)
{
    callClient(client_, [&](Status &status) {
        handle()->prepare(&status, static_cast<unsigned>(description.size()),
                          reinterpret_cast<const unsigned char *>(description.data()));
    });
}

void FbTransaction::abandon() noexcept
{
    if (!transaction_)
        return;
    // Dropping the holder would roll back; a disconnect lets go of the object when it succeeds,
    // and a plain release does when it does not.
    CheckedStatus status(client_);
    Firebird::ITransaction *transaction = transaction_.release();
    transaction->disconnect(&status);
    if (status.failed())
        transaction->release();
}

void FbTransaction::rollback()
{
    handle();
    callClient(client_, [&](Status &status) {
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->rollback(&status); });
    });
}

} // namespace vondal::driver::fb
