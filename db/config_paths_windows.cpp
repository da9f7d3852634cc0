/*
 * Finds the executable's folder through the Windows API and the per-user values in the registry.
 */
#include "config_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <windows.h>

#include <vector>

namespace vondal::db {

QString executableDir()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut and the buffer's full size returned, so only a smaller
        // length is a whole path; otherwise the buffer doubles, from 260 to 520 and on.
        if (length < path.size())
            return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path.data(), length))).absolutePath();
        path.resize(path.size() * 2);
    }
}

QString userSetting(const QByteArray &name)
{
    const QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software\\Borland\\DBExpress"),
                             QSettings::NativeFormat);
    return registry.value(QString::fromLatin1(name)).toString();
}

} // namespace vondal::db
