#include "fb_transaction.h"

#include "fb_error.h"

namespace vondal::driver::fb {

FbTransaction::~FbTransaction()
{
    if (!transaction_)
        return;
    try {
        Status status(client_);
        transaction_->rollback(&status);  // releases the object when it succeeds
    } catch (const Firebird::FbException &) {
        // The attachment is gone; the server rolls the transaction back on its own.
        transaction_->release();
    }
}

Firebird::ITransaction *FbTransaction::handle() const
{
    if (!transaction_)
        throw DriverError(ErrorKind::Other, "The transaction has already ended");
    return transaction_;
}

void FbTransaction::commit()
{
    try {
        Status status(client_);
        handle()->commit(&status);
        transaction_ = nullptr;
    } catch (const Firebird::FbException &e) {
        throw toDriverError(client_, e.getStatus());
    }
}

void FbTransaction::commitRetaining()
{
    try {
        Status status(client_);
        handle()->commitRetaining(&status);
    } catch (const Firebird::FbException &e) {
        throw toDriverError(client_, e.getStatus());
    }
}

void FbTransaction::rollback()
{
    try {
        Status status(client_);
        handle()->rollback(&status);
        transaction_ = nullptr;
    } catch (const Firebird::FbException &e) {
        throw toDriverError(client_, e.getStatus());
    }
}

}  // namespace vondal::driver::fb
