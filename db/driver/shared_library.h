// A library loaded at run time by name, the platform's way: the driver module by the program, the
// Firebird client by the driver. A library once loaded stays loaded (the client keeps threads and
// handlers of its own that may run at any time).
#pragma once

#include <string>

namespace vondal::driver {

// Null when it cannot be loaded; lastLibraryError() then says why. `path` is UTF-8.
void *openSharedLibrary(const std::string &path);
// Null when the library has no such function.
void *librarySymbol(void *library, const char *name);
// Why the last openSharedLibrary of this thread failed, as the platform says it.
std::string lastLibraryError();

} // namespace vondal::driver
