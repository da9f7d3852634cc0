// The Firebird client library, loaded by name at run time, and the status objects that calls into
// it report through. Everything that calls into the library shares ownership of the FbClient, so
// the library's services outlive every attachment, transaction and statement made with them.
#pragma once

#include <firebird/Interface.h>

#include <memory>

namespace vondal::driver::fb {

class FbClient;
using ClientPtr = std::shared_ptr<const FbClient>;

class FbClient {
  public:
    // Returns null when the library cannot be loaded or is not a Firebird 3 client.
    static ClientPtr load(const char *libraryName);
    ~FbClient();
    FbClient(const FbClient &) = delete;
    FbClient &operator=(const FbClient &) = delete;

    Firebird::IMaster *master() const { return master_; }
    Firebird::IUtil *util() const { return master_->getUtilInterface(); }
    Firebird::IProvider *provider() const { return provider_; }
    // From now on the engine declines to shut itself down on SIGINT or SIGTERM; the program that
    // asked handles those signals and ends in its own orderly way.
    void leaveSignalsToProgram() const;
    // Closes whatever is still open and stops the engine's threads, for the end of the program.
    void shutDown() const;

  private:
    FbClient(void *handle, Firebird::IMaster *master);
    void *handle_;
    Firebird::IMaster *master_;
    Firebird::IProvider *provider_;
};

// A status for one sequence of calls, over one of Firebird's wrappers: ThrowStatusWrapper raises
// Firebird::FbException on an error; CheckStatusWrapper only records it, for the calls that end
// an object, where nothing may throw.
template <typename Wrapper> class StatusOf {
  public:
    explicit StatusOf(ClientPtr client) : client_(std::move(client)), wrapper_(client_->master()->getStatus()) {}
    ~StatusOf() { wrapper_.dispose(); }
    StatusOf(const StatusOf &) = delete;
    StatusOf &operator=(const StatusOf &) = delete;
    Wrapper *operator&() { return &wrapper_; }
    bool failed() const { return wrapper_.hasData(); }

  private:
    ClientPtr client_;
    Wrapper wrapper_;
};

using Status = StatusOf<Firebird::ThrowStatusWrapper>;
using CheckedStatus = StatusOf<Firebird::CheckStatusWrapper>;

} // namespace vondal::driver::fb
