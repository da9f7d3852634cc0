#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

class FbAttachment : public Attachment {
public:
    FbAttachment(const FbClient &client, Firebird::IAttachment *attachment, int dialect)
        : client_(client), attachment_(attachment), dialect_(dialect) {}
    ~FbAttachment() override;

    std::unique_ptr<Transaction> startTransaction(const TransactionOptions &options) override;
    std::vector<Row> query(Transaction &transaction, const std::string &sql,
                           const std::vector<std::string> &params,
                           const QueryOptions &options) override;
    std::uint64_t execute(Transaction &transaction, const std::string &sql,
                          const std::vector<std::string> &params) override;

private:
    // Prepared afresh every time: the program's statements differ from table to table.
    Firebird::IStatement *prepare(Firebird::ITransaction *transaction, const std::string &sql);
    const FbClient &client_;
    Firebird::IAttachment *attachment_;
    int dialect_;
};

}  // namespace vondal::driver::fb
