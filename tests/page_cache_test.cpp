// The page cache asked of the embedded engine: sized to the database file, bounded, and only for
// local files; and the engine really uses it.
#include "db/page_cache.h"
#include "fixture/channels.h"
#include "fixture/database_fixture.h"
#include "workspace.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace vondal;
using vondal::testing::Workspace;

namespace {

// A file that starts like a Firebird header page of the given page size, grown (sparsely) to size.
QString fakeDatabase(const Workspace &ws, const QString &name, quint16 pageSize, qint64 size, char pageType = 1,
                     quint16 flags = 0x2)
{
    QByteArray head(44, '\0');
    head[0] = pageType;
    qToLittleEndian<quint16>(pageSize, head.data() + 16);
    qToLittleEndian<quint16>(flags, head.data() + 42);
    const QString path = ws.path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.resize(size))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class PageCacheTest : public QObject {
    Q_OBJECT
  private slots:
    void sizedToTheFile_data();
    void sizedToTheFile();
    void engineUsesIt();
    void forcedWritesReadFromARealHeader();
};

void PageCacheTest::sizedToTheFile_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<unsigned>("pages");
    static Workspace ws;
    const qint64 mb = 1024 * 1024;
    QTest::newRow("small file: the engine's usual cache") << fakeDatabase(ws, "small.fdb", 8192, 2 * mb) << 2048u;
    QTest::newRow("40 MB of 8 KiB pages") << fakeDatabase(ws, "mid.fdb", 8192, 40 * mb) << (5120u + 640u + 64u);
    QTest::newRow("4 KiB pages") << fakeDatabase(ws, "four.fdb", 4096, 40 * mb) << (10240u + 1280u + 64u);
    QTest::newRow("bounded at 512 MB") << fakeDatabase(ws, "huge.fdb", 16384, 4096 * mb) << 32768u;
    QTest::newRow("forced writes off: sized all the same")
        << fakeDatabase(ws, "async.fdb", 8192, 40 * mb, 1, 0x10) << (5120u + 640u + 64u);
    QTest::newRow("not a header page") << fakeDatabase(ws, "other.fdb", 8192, 40 * mb, 5) << 0u;
    QTest::newRow("odd page size") << fakeDatabase(ws, "odd.fdb", 1000, 40 * mb) << 0u;
    QTest::newRow("server path") << QStringLiteral("localhost:") + ws.path("mid.fdb") << 0u;
    QTest::newRow("server with port") << QStringLiteral("db/3051:/srv/shop.fdb") << 0u;
    QTest::newRow("missing file") << ws.path("missing.fdb") << 0u;
}

void PageCacheTest::sizedToTheFile()
{
    QFETCH(QString, database);
    QFETCH(unsigned, pages);
    QCOMPARE(db::pageCacheFor(QFile::encodeName(database)), pages);
}

void PageCacheTest::engineUsesIt()
{
    Workspace ws;
    // Some 25 MB that do not compress: more than the engine's usual 2048 pages of 8 KiB.
    const QString database = ws.makeDatabase(QStringLiteral(
        "CREATE TABLE FILLER (ID INTEGER, PADDING VARCHAR(200));\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100000) DO BEGIN\n"
        "  INSERT INTO FILLER VALUES (:I, LPAD('', 200, UUID_TO_CHAR(GEN_UUID()))); I = I + 1; END END^\n"
        "SET TERM ; ^\n"));
    const unsigned expected = db::pageCacheFor(QFile::encodeName(database));
    QVERIFY2(expected > 2048, qPrintable(QString::number(expected)));
    fixture::ConnectionOptions options;
    options.database = database;
    ws.useConnection(options);
    fixture::Channels db;
    QCOMPARE(db.rows(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")),
             QStringList{QString::number(expected)});
}

// The header as gfix leaves it: with forced writes off (many Linux installations run so) the
// rename has the same cache, which spares the engine its page writes and rereads there too.
void PageCacheTest::forcedWritesReadFromARealHeader()
{
    Workspace ws;
    const QString database = ws.makeDatabase(QStringLiteral("CREATE TABLE FILLER (ID INTEGER);\n"));
    QFile::resize(database, 40 * 1024 * 1024); // room beyond the engine's usual cache
    const QByteArray path = QFile::encodeName(database);
    const unsigned pages = db::pageCacheFor(path);
    QVERIFY(pages > 2048);
    fixture::setForcedWrites(database, false);
    QCOMPARE(db::pageCacheFor(path), pages);
    fixture::setForcedWrites(database, true);
    QCOMPARE(db::pageCacheFor(path), pages);
}

QTEST_GUILESS_MAIN(PageCacheTest)
#include "page_cache_test.moc"
