#pragma once

#include "../driver_api.h"
#include "fb_owned.h"

namespace vondal::driver::fb {

// Attachments are shared by the FbAttachment that made them and every transaction started on
// them, so an attachment is detached only after its last transaction has ended.
using SharedAttachment = std::shared_ptr<Owned<Firebird::IAttachment>>;

class FbTransaction : public Transaction {
  public:
    FbTransaction(ClientPtr client, SharedAttachment attachment, Owned<Firebird::ITransaction> transaction)
        : client_(std::move(client)), attachment_(std::move(attachment)), transaction_(std::move(transaction))
    {
    }
    // A transaction still open is rolled back before its attachment is let go.
    ~FbTransaction() override { transaction_.reset(); }

    void commit() override;
    void commitRetaining() override;
    void rollback() override;
    Firebird::ITransaction *handle() const;

  private:
    ClientPtr client_;
    SharedAttachment attachment_;
    Owned<Firebird::ITransaction> transaction_; // empty once committed or rolled back
};

} // namespace vondal::driver::fb
