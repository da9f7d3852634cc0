// The driver, its attachments and transactions over Firebird's interface API.
#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

class FbDriver : public Driver {
public:
    explicit FbDriver(std::unique_ptr<FbClient> client) : client_(std::move(client)) {}
    std::unique_ptr<Attachment> attach(const LoginParams &params) override;

private:
    std::unique_ptr<FbClient> client_;
};

}  // namespace vondal::driver::fb
