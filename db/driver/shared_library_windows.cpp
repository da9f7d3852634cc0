/*
 * Loads libraries through the wide-character API, converting the UTF-8 path on the way in and the
 * system's message on the way out. The failure code is saved per thread at the moment of loading,
 * since later calls may overwrite the system's own. It becomes text only when lastLibraryError()
 * asks for it.
 */
#include "shared_library.h"

#include <windows.h>

#include <string>

namespace vondal::driver {
namespace {

thread_local DWORD lastError = 0;

std::wstring wide(const std::string &utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The explicit size passed above means the count includes no terminator; an empty path gives
    // an empty string.
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

} // namespace

void *openSharedLibrary(const std::string &path)
{
    // A library's own dependencies are looked for beside it first, as beside a program.
    HMODULE module = LoadLibraryExW(wide(path).c_str(), nullptr,
                                    path.find_first_of("/\\") == std::string::npos
                                        ? 0
                                        : LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // A successful load clears the code, so an earlier failure is not reported again.
    lastError = module ? 0 : GetLastError();
    return reinterpret_cast<void *>(module);
}

void *librarySymbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string lastLibraryError()
{
    if (lastError == 0)
        return {};
    // The system allocates this buffer, so it is freed below with LocalFree. If no message is
    // found, it stays null and the number is reported, as in "error 126".
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, lastError, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message;
    if (length > 0) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes, nullptr, nullptr);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
    }
    LocalFree(text);
    return message.empty() ? "error " + std::to_string(lastError) : message;
}

} // namespace vondal::driver
