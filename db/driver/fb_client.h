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

// A status for one sequence of calls that raises Firebird::FbException on an error.
class Status {
  public:
    explicit Status(ClientPtr client) : client_(std::move(client)), wrapper_(client_->master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::ThrowStatusWrapper *operator&() { return &wrapper_; }

  private:
    ClientPtr client_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// A status that only records an error: for the calls that end an object, where nothing may throw.
class CheckedStatus {
  public:
    explicit CheckedStatus(ClientPtr client) : client_(std::move(client)), wrapper_(client_->master()->getStatus()) {}
    ~CheckedStatus() { wrapper_.dispose(); }
    CheckedStatus(const CheckedStatus &) = delete;
    CheckedStatus &operator=(const CheckedStatus &) = delete;
    Firebird::CheckStatusWrapper *operator&() { return &wrapper_; }
    bool failed() const { return wrapper_.hasData(); }

  private:
    ClientPtr client_;
    Firebird::CheckStatusWrapper wrapper_;
};

} // namespace vondal::driver::fb
