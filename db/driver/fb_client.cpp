#include "fb_client.h"

#include <dlfcn.h>

namespace vondal::driver::fb {

std::unique_ptr<FbClient> FbClient::load(const char *libraryName)
{
    void *handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    using GetMaster = Firebird::IMaster *(*)();
    auto getMaster = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    Firebird::IMaster *master = getMaster ? getMaster() : nullptr;
    if (!master) {
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<FbClient>(new FbClient(handle, master));
}

FbClient::FbClient(void *handle, Firebird::IMaster *master)
    : handle_(handle), master_(master), provider_(master->getDispatcher())
{
}

FbClient::~FbClient()
{
    provider_->release();
    // The client library keeps threads and handlers of its own; unloading it while they may
    // still run is unsafe, so the handle stays open for the life of the process.
    (void)handle_;
}

}  // namespace vondal::driver::fb
