/*
 * Implements the driver's Attachment interface over one Firebird attachment, kept in a slot that
 * its transactions share. When the slot is emptied, each holder finds that out at its next use.
 */
#pragma once

#include "../driver_api.h"
#include "fb_transaction.h"

namespace vondal::driver::fb {

class FbAttachment : public Attachment {
  public:
    FbAttachment(ClientPtr client, Owned<Firebird::IAttachment> attachment, int dialect)
        : client_(std::move(client)),
          attachment_(std::make_shared<Owned<Firebird::IAttachment>>(std::move(attachment))), dialect_(dialect)
    {
    }

    std::unique_ptr<Transaction> startTransaction(const TransactionOptions &options) override;
    std::vector<Row> query(Transaction &transaction, const std::string &sql, const std::vector<std::string> &params,
                           const QueryOptions &options) override;
    std::uint64_t execute(Transaction &transaction, const std::string &sql,
                          const std::vector<std::string> &params) override;
    void ping() override;
    void cancel() noexcept override;
    void forceClose() noexcept override;
    std::string databaseIdentity() override;
    std::vector<std::int64_t> limboTransactions() override;
    std::int64_t lastTransactionBegun() override;
    void resolveLimbo(std::int64_t id, bool commit) override;
    // Hands out the slot itself; whoever holds it keeps the attachment's owner alive after this
    // object is gone.
    SharedAttachment shared() const { return attachment_; }

  private:
    // Prepared afresh every time: the program's statements differ from table to table.
    Owned<Firebird::IStatement> prepare(Firebird::ITransaction *transaction, const std::string &sql);
    // Raises ConnectionLost once a failed commit has let go of the attachment.
    Firebird::IAttachment *handle() const;

    // Declared before attachment_ so that it is destroyed after it.
    ClientPtr client_;
    // Points to the owner rather than to the handle, so that emptying it shows everywhere.
    SharedAttachment attachment_;
    // The same dialect the login was made with; prepare passes it with every statement.
    int dialect_;
};

} // namespace vondal::driver::fb
