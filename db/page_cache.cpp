#include "page_cache.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace vondal::db {
namespace {

constexpr unsigned kEngineDefaultPages = 2048;
constexpr char kHeaderPageType = 1;
constexpr qsizetype kHeaderBytes = 18;

// The header page starts with the page type; its page size is a 16-bit value at offset 16. 0 for
// a file that is not a Firebird database.
unsigned pageSizeOf(QFile &file)
{
    const QByteArray head = file.read(kHeaderBytes);
    if (head.size() < kHeaderBytes || head.at(0) != kHeaderPageType)
        return 0;
    const unsigned size = qFromLittleEndian<quint16>(head.constData() + 16);
    return size == 4096 || size == 8192 || size == 16384 || size == 32768 ? size : 0;
}

} // namespace

unsigned pageCacheFor(const QByteArray &database)
{
    // host:path, host/port:path and inet:// or xnet:// names go through a server.
    if (database.contains(':'))
        return 0;
    QFile file(QFile::decodeName(database));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const unsigned pageSize = pageSizeOf(file);
    if (pageSize == 0)
        return 0;
    // Room for the back versions the rename writes, too.
    const qint64 pages = file.size() / pageSize;
    const qint64 wanted = pages + pages / 8 + 64;
    return static_cast<unsigned>(std::clamp<qint64>(wanted, kEngineDefaultPages, kPageCacheLimitBytes / pageSize));
}

void applyPageCache(driver::LoginParams &login)
{
    if (const unsigned pages = pageCacheFor(QByteArray::fromStdString(login.database)))
        login.engineConfig = "DefaultDbCachePages = " + std::to_string(pages);
}

} // namespace vondal::db
