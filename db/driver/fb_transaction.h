#pragma once

#include "../driver_api.h"
#include "fb_owned.h"

namespace vondal::driver::fb {

// Attachments are shared by the FbAttachment that made them and every transaction started on
// them, so an attachment is detached only after its last transaction has ended.
using SharedAttachment = std::shared_ptr<Owned<Firebird::IAttachment>>;

// The transaction parameter buffer for the options.
Disposed<Firebird::IXpbBuilder> transactionParameters(const ClientPtr &client, Status &status,
                                                      const TransactionOptions &options);

class FbTransaction : public Transaction {
  public:
    // A distributed transaction holds every attachment it spans.
    FbTransaction(ClientPtr client, std::vector<SharedAttachment> attachments,
                  Owned<Firebird::ITransaction> transaction)
        : client_(std::move(client)), attachments_(std::move(attachments)), transaction_(std::move(transaction))
    {
    }
    // A transaction still open is rolled back before its attachments are let go.
    ~FbTransaction() override { transaction_.reset(); }

    void commit() override;
    void commitRetaining() override;
    void rollback() override;
    void prepare(const std::string &description) override;
    void abandon() noexcept override;
    Firebird::ITransaction *handle() const;

  private:
    ClientPtr client_;
    std::vector<SharedAttachment> attachments_;
    Owned<Firebird::ITransaction> transaction_; // empty once committed or rolled back
};

} // namespace vondal::driver::fb
