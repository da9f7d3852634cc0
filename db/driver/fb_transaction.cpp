#include "fb_transaction.h"

#include "fb_error.h"

namespace vondal::driver::fb {

Firebird::ITransaction *FbTransaction::handle() const
{
    if (!transaction_)
        throw DriverError::fromClient(ErrorKind::Other, "The transaction has already ended");
    return transaction_.get();
}

void FbTransaction::commit()
{
    try {
        Status status(client_);
        handle();
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->commit(&status); });
    } catch (const Firebird::FbException &e) {
        throw toDriverError(*client_, e.getStatus());
    }
}

void FbTransaction::commitRetaining()
{
    try {
        Status status(client_);
        handle()->commitRetaining(&status);
    } catch (const Firebird::FbException &e) {
        throw toDriverError(*client_, e.getStatus());
    }
}

void FbTransaction::rollback()
{
    try {
        Status status(client_);
        handle();
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->rollback(&status); });
    } catch (const Firebird::FbException &e) {
        throw toDriverError(*client_, e.getStatus());
    }
}

} // namespace vondal::driver::fb
