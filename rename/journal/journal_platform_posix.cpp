/*
 * Finds the state folder and the user's name, and appends a line to a file through one descriptor:
 * open, lock, look at the last byte, write, close. The lock comes before that look, since another
 * writer could otherwise move the end in between.
 */
#include "journal_platform.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vondal::rename {
namespace {

// An empty file counts as ending cleanly. With three bytes, the one at offset 2 decides.
bool endsMidLine(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0)
        return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

} // namespace

QString userStateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state;
}

QString appendLineLocked(const QString &path, QByteArray line)
{
    // Read as well as appended to: its last byte tells whether it ends mid-line.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (endsMidLine(fd))
        line.prepend('\n');
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    // Taken before the close, which may overwrite errno.
    const QString why = written ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd); // lets go of the lock
    return why;
}

QString operatingSystemUser()
{
    // The effective user; one without a passwd entry is given by number.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
}

} // namespace vondal::rename
