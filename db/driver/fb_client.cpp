#include "fb_client.h"

#include "shared_library.h"

#include <ibase.h>

#include <cstdio>

namespace vondal::driver::fb {
namespace {

// The answers of a shutdown callback, as the client library reads them.
constexpr int kAgree = 0;
constexpr int kDecline = 1;

// Asked by the client library before its engine shuts down; a signal is the program's business.
int declineSignalShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? kDecline : kAgree;
}

} // namespace

ClientPtr FbClient::load(const char *libraryName)
{
    // The client library keeps threads and handlers of its own that may run at any time, so it
    // is never unloaded once loaded.
    void *handle = openSharedLibrary(libraryName);
    if (!handle) {
        std::fprintf(stderr, "%s\n", lastLibraryError().c_str());
        return nullptr;
    }
    using GetMaster = Firebird::IMaster *(*)();
    auto getMaster = reinterpret_cast<GetMaster>(librarySymbol(handle, "fb_get_master_interface"));
    if (!getMaster)
        return nullptr;
    Firebird::IMaster *master = getMaster();
    if (!master)
        return nullptr;
    return ClientPtr(new FbClient(handle, master));
}

FbClient::FbClient(void *handle, Firebird::IMaster *master)
    : handle_(handle), master_(master), provider_(master->getDispatcher())
{
}

FbClient::~FbClient()
{
    provider_->release();
}

void FbClient::shutDown() const
{
    Firebird::CheckStatusWrapper status(master_->getStatus());
    constexpr unsigned kTimeoutMs = 5000;
    provider_->shutdown(&status, kTimeoutMs, fb_shutrsn_app_stopped);
    status.dispose();
}

void FbClient::leaveSignalsToProgram() const
{
    using Register = ISC_STATUS (*)(ISC_STATUS *, FB_SHUTDOWN_CALLBACK, const int, void *);
    auto registerCallback = reinterpret_cast<Register>(librarySymbol(handle_, "fb_shutdown_callback"));
    if (!registerCallback)
        return;
    ISC_STATUS_ARRAY status{};
    // Registering the same callback again only widens its mask, so asking twice is harmless.
    registerCallback(status, declineSignalShutdown, fb_shut_confirmation, nullptr);
}

} // namespace vondal::driver::fb
