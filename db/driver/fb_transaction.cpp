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
    handle();
    callClient(client_, [&](Status &status) {
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->commit(&status); });
    });
}

void FbTransaction::commitRetaining()
{
    callClient(client_, [&](Status &status) { handle()->commitRetaining(&status); });
}

void FbTransaction::rollback()
{
    handle();
    callClient(client_, [&](Status &status) {
        transaction_.end([&](Firebird::ITransaction *transaction) { transaction->rollback(&status); });
    });
}

} // namespace vondal::driver::fb
