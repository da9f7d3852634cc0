// The driver, its attachments and transactions over Firebird's interface API.
#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

class FbDriver : public Driver {
  public:
    explicit FbDriver(ClientPtr client) : client_(std::move(client)) {}
    std::unique_ptr<Attachment> attach(const LoginParams &params) override;
    void leaveSignalsToProgram() override { client_->leaveSignalsToProgram(); }
    void shutDown() override { client_->shutDown(); }

  private:
    ClientPtr client_;
};

} // namespace vondal::driver::fb
