#include "console.h"

#include <io.h>
#include <windows.h>

namespace vondal::cli {
namespace {

// The console behind the stream; null when it goes to a file or a pipe.
HANDLE consoleOf(FILE *stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

bool isTerminal(FILE *stream)
{
    return consoleOf(stream) != nullptr;
}

void writeToStream(FILE *stream, const QString &text)
{
    if (const HANDLE console = consoleOf(stream)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace vondal::cli
