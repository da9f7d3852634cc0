/*
 * Binds every symbol while opening, so an unresolved one fails the load instead of a later call
 * through it.
 */
#include "shared_library.h"

#include <dlfcn.h>

namespace vondal::driver {

void *openSharedLibrary(const std::string &path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *librarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

std::string lastLibraryError()
{
    const char *error = dlerror();
    return error ? error : "";
}

} // namespace vondal::driver
