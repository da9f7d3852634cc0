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
    if (options.waitOnLocks && options.lockTimeoutSeconds > 0)
        tpb->insertInt(&status, isc_tpb_lock_timeout, options.lockTimeoutSeconds);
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
    // Dropping the holder would roll back. Each database is detached first: the engine keeps a
    // prepared transaction of an attachment that ends in limbo, and the client library forgets the
    // transaction's parts on that attachment, so releasing the object afterwards can no longer
    // send a rollback, whichever client library's version does so on release.
    for (const SharedAttachment &attachment : attachments_)
        attachment->reset();
    transaction_.release()->release();
}

void FbTransaction::rollback()
{
    handle();
    callClient(client_, [&](Status &status) {
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->rollback(&status); });
    });
}

} // namespace vondal::driver::fb
