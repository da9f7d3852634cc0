// The Firebird client library, loaded by name at run time, and the few services of it that every
// attachment shares.
#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <string>

namespace vondal::driver::fb {

class FbClient {
public:
    // Returns null when the library cannot be loaded or is not a Firebird 3 client.
    static std::unique_ptr<FbClient> load(const char *libraryName);
    ~FbClient();
    FbClient(const FbClient &) = delete;
    FbClient &operator=(const FbClient &) = delete;

    Firebird::IMaster *master() const { return master_; }
    Firebird::IUtil *util() const { return master_->getUtilInterface(); }
    Firebird::IProvider *provider() const { return provider_; }

private:
    FbClient(void *handle, Firebird::IMaster *master);
    void *handle_;
    Firebird::IMaster *master_;
    Firebird::IProvider *provider_;
};

// A status object for one call sequence; errors raise Firebird::FbException.
class Status {
public:
    explicit Status(const FbClient &client) : wrapper_(client.master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::ThrowStatusWrapper *operator&() { return &wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

}  // namespace vondal::driver::fb
