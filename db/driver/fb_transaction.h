#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

class FbTransaction : public Transaction {
public:
    FbTransaction(const FbClient &client, Firebird::ITransaction *transaction)
        : client_(client), transaction_(transaction) {}
    ~FbTransaction() override;

    void commit() override;
    void commitRetaining() override;
    void rollback() override;
    Firebird::ITransaction *handle() const;

private:
    const FbClient &client_;
    Firebird::ITransaction *transaction_;  // null once committed or rolled back
};

}  // namespace vondal::driver::fb
