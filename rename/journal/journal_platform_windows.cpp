/*
 * Does through the Win32 API what the journal asks of the platform: the state folder, the user's
 * name and a line appended under a lock. The append opens the file, locks it, reads its last byte,
 * writes, unlocks and closes, all on one handle. Failures come back as the system's own text, so
 * the error code is fetched before a later call can replace it.
 */
#include "journal_platform.h"

#include <QDir>

#include <windows.h>

namespace vondal::rename {
namespace {

QString systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    // The system allocates the buffer, hence the LocalFree below. Inserts are ignored because none
    // are passed; a code without a text gives length 0 and ends as, say, "error 1234".
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    return message.isEmpty() ? QStringLiteral("error %1").arg(error) : message;
}

} // namespace

QString userStateFolder()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    return local.isEmpty() ? QDir::homePath() + QStringLiteral("/AppData/Local") : QDir::fromNativeSeparators(local);
}

QString appendLineLocked(const QString &path, QByteArray line)
{
    // The user's own folder under %LOCALAPPDATA% is readable by that user alone already. Shared
    // for reading and writing, so that another writer waits at the lock rather than failing here.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return systemMessage(GetLastError());
    // The whole of any file, as far as it may ever grow: one lock for every writer.
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        const QString why = systemMessage(GetLastError());
        CloseHandle(file);
        return why;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        char last = '\n';
        DWORD read = 0;
        OVERLAPPED at{};
        // The offset travels in two halves: a file of 4294967297 bytes has its last byte at
        // 4294967296, so Offset is 0 and OffsetHigh is 1. The handle has append access only, so
        // this read does not affect where the line lands.
        at.Offset = static_cast<DWORD>((size.QuadPart - 1) & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
        if (ReadFile(file, &last, 1, &read, &at) && read == 1 && last != '\n')
            line.prepend('\n');
    }
    DWORD written = 0;
    const bool wroteAll = WriteFile(file, line.constData(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                          written == static_cast<DWORD>(line.size());
    const QString why = wroteAll ? QString() : systemMessage(GetLastError());
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file);
    return why;
}

QString operatingSystemUser()
{
    wchar_t name[256 + 1];
    DWORD length = sizeof name / sizeof name[0];
    // On success the length includes the closing null: "anna" gives 5, of which 4 are kept.
    if (GetUserNameW(name, &length) && length > 0)
        return QString::fromWCharArray(name, static_cast<qsizetype>(length - 1));
    return qEnvironmentVariable("USERNAME");
}

} // namespace vondal::rename
