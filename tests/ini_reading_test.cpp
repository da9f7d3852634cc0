/*
 * Checks, as Qt Test cases, how INI text is split into sections and entries, how raw values turn
 * into booleans and integers, and which database strings name a server. Cases with many inputs
 * come in pairs: the slot ending in _data fills a table, then the slot of the same name runs once
 * per row and fetches the columns by name. The pairing rests on those names alone, so both slots
 * must be renamed together. INI content is built in memory, apart from one load of a path expected
 * not to exist.
 */
#include "db/connection_config.h"
#include "db/db_error.h"
#include "db/ini_file.h"
#include "db/ini_values.h"

#include <QTest>

using namespace vondal::db;

class IniReadingTest : public QObject {
    Q_OBJECT
  private slots:
    void readsValues_data();
    void readsValues();
    void sectionKeepsFileOrderAndFirstOccurrence();
    void missingFileReadsEmpty();
    void booleans_data();
    void booleans();
    void integers_data();
    void integers();
    void databaseReachedThroughServer_data();
    void databaseReachedThroughServer();
};

void IniReadingTest::readsValues_data()
{
    // Column types must match what the rows stream in and what QFETCH asks for. Rows wrap their
    // text in QByteArray because Qt Test stores a bare string literal as a QString, which would
    // not fit these columns.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("plain") << QByteArray("[Vondal]\nDatabase=/data/shop.fdb\n") << QByteArray("Vondal")
                           << QByteArray("Database") << true << QByteArray("/data/shop.fdb");
    QTest::newRow("blanks around first equals") << QByteArray("[V]\n  User_Name   =   sysdba  \n") << QByteArray("V")
                                                << QByteArray("User_Name") << true << QByteArray("sysdba");
    // Splitting at the first equals sign gives the key "Password" and the value "a=b = c"; a split
    // at the last one would cut the password short.
    QTest::newRow("only first equals splits") << QByteArray("[V]\nPassword = a=b = c\n") << QByteArray("V")
                                              << QByteArray("Password") << true << QByteArray("a=b = c");
    QTest::newRow("section name case and blanks")
        << QByteArray("[  vONDAL ]\nx=1\n") << QByteArray("Vondal") << QByteArray("X") << true << QByteArray("1");
    QTest::newRow("key case") << QByteArray("[V]\nSERVERCHARSET=BIG_5\n") << QByteArray("v")
                              << QByteArray("ServerCharSet") << true << QByteArray("BIG_5");
    QTest::newRow("first occurrence wins")
        << QByteArray("[V]\nk=first\nK=second\n") << QByteArray("V") << QByteArray("k") << true << QByteArray("first");
    // The two [V] blocks act as one section even with [W] between them, so j, present only in the
    // second block, is still found.
    QTest::newRow("repeated section keeps first value")
        << QByteArray("[V]\nk=first\n[W]\nk=w\n[V]\nk=later\nj=new\n") << QByteArray("V") << QByteArray("j") << true
        << QByteArray("new");
    QTest::newRow("repeated section first value") << QByteArray("[V]\nk=first\n[V]\nk=later\n") << QByteArray("V")
                                                  << QByteArray("k") << true << QByteArray("first");
    QTest::newRow("semicolon comment skipped") << QByteArray("[V]\n; k=commented\n  ;k=also\nk=real\n")
                                               << QByteArray("V") << QByteArray("k") << true << QByteArray("real");
    QTest::newRow("hash is not a comment")
        << QByteArray("[V]\n#k=x\n") << QByteArray("V") << QByteArray("#k") << true << QByteArray("x");
    QTest::newRow("lines before first section ignored")
        << QByteArray("k=orphan\n[V]\n") << QByteArray("V") << QByteArray("k") << false << QByteArray();
    // The carriage return must not stay on the value: the result is "v", not "v\r".
    QTest::newRow("crlf line ends") << QByteArray("[V]\r\nk=v\r\n") << QByteArray("V") << QByteArray("k") << true
                                    << QByteArray("v");
    // An empty value still counts as found, which keeps a key set to nothing distinct from an
    // absent key.
    QTest::newRow("empty value") << QByteArray("[V]\nServerCharSet=\n") << QByteArray("V")
                                 << QByteArray("ServerCharSet") << true << QByteArray();
    // Bytes above 0x7f must come back unchanged, with no text decoding on the way.
    QTest::newRow("big5 bytes kept") << QByteArray("[V]\nDatabase=C:\\\xb8\xea\xae\xc6\\shop.gdb\n") << QByteArray("V")
                                     << QByteArray("Database") << true << QByteArray("C:\\\xb8\xea\xae\xc6\\shop.gdb");
    QTest::newRow("other section not searched")
        << QByteArray("[A]\nk=a\n[B]\n") << QByteArray("B") << QByteArray("k") << false << QByteArray();
    // The lengths are explicit because a zero byte would otherwise end the text. 17 covers the 16
    // bytes written plus the literal's closing zero, which becomes a last line with no equals
    // sign.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff[\x80]\n[V]\nk=\x00v\n", 17) << QByteArray("V")
                                    << QByteArray("k") << true << QByteArray("\x00v", 2);
}

void IniReadingTest::readsValues()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);
    const auto result = IniFile::parse(content).value(section, key);
    // QCOMPARE leaves the function on a mismatch, so the dereference below is reached only when a
    // value exists.
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, value);
}

void IniReadingTest::sectionKeepsFileOrderAndFirstOccurrence()
{
    // B=3 repeats b in another case and is dropped, leaving b, a, c in file order rather than
    // sorted. The line "c" has no equals sign and becomes a key with an empty value.
    const IniFile ini = IniFile::parse("[V]\nb=1\na=2\nB=3\nc\n");
    const QList<IniEntry> entries = ini.entries("v");
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0], IniEntry("b", "1"));
    QCOMPARE(entries[1], IniEntry("a", "2"));
    QCOMPARE(entries[2], IniEntry("c", ""));
    QVERIFY(ini.entries("missing").isEmpty());
}

void IniReadingTest::missingFileReadsEmpty()
{
    // A file that can't be opened must give an object without sections; an exception here would
    // fail the test.
    const IniFile ini = IniFile::load(QStringLiteral("/nonexistent/dbxdrivers.ini"));
    QVERIFY(!ini.hasSection("Interbase"));
}

void IniReadingTest::booleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << QByteArray("True") << true;
    QTest::newRow("TRUE padded") << QByteArray("  tRuE ") << true;
    QTest::newRow("False") << QByteArray("False") << false;
    // Only the word "true", in any case and with blanks around it, gives true; other text reads as
    // false instead of raising an error.
    QTest::newRow("1 is not true") << QByteArray("1") << false;
    QTest::newRow("Yes is not true") << QByteArray("Yes") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void IniReadingTest::booleans()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QCOMPARE(iniBool(value), expected);
}

void IniReadingTest::integers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");
    QTest::newRow("3") << QByteArray("3") << true << 3;
    QTest::newRow("-1") << QByteArray("-1") << true << -1;
    QTest::newRow("padded") << QByteArray(" 1 ") << true << 1;
    QTest::newRow("word") << QByteArray("three") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    // Hex notation is refused, so a prefix must not switch the number base.
    QTest::newRow("hex") << QByteArray("0x3") << false << 0;
    // 99999999999 is above the int maximum of 2147483647 and must be rejected, not wrapped or
    // clamped.
    QTest::newRow("overflow") << QByteArray("99999999999") << false << 0;
}

void IniReadingTest::integers()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(int, expected);
    try {
        QCOMPARE(iniInt(value), expected);
        // Invalid rows expect 0, so a call that returned 0 instead of throwing would pass the
        // comparison above; this check catches it.
        QVERIFY(valid);
    } catch (const DbError &error) {
        QVERIFY(!valid);
        // The message quotes the input as given, so the empty row expects '' at its start.
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(value)));
    }
}

void IniReadingTest::databaseReachedThroughServer_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("served");
    QTest::newRow("a path") << "/srv/shop/shop.fdb" << false;
    QTest::newRow("an alias") << "shop" << false;
    // A colon alone does not mean a server: here it follows a drive letter, while in
    // "server:C:\Shop\shop.fdb" the first colon ends a host name.
    QTest::newRow("a Windows path") << "C:\\Shop\\shop.fdb" << false;
    QTest::newRow("a Windows path with slashes") << "C:/Shop/shop.fdb" << false;
    QTest::newRow("host and path") << "localhost:/srv/shop.fdb" << true;
    QTest::newRow("host, port and path") << "10.0.0.5/3051:/srv/shop.fdb" << true;
    QTest::newRow("host and Windows path") << "server:C:\\Shop\\shop.fdb" << true;
    QTest::newRow("a URL") << "inet://server/shop" << true;
    QTest::newRow("a Windows share") << "\\\\server\\shop.fdb" << true;
}

// Whether the embedded engine or a server answers decides how the run can tell where it is.
void IniReadingTest::databaseReachedThroughServer()
{
    QFETCH(QString, database);
    QFETCH(bool, served);
    QCOMPARE(vondal::db::reachedThroughServer(database), served);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(IniReadingTest)
#include "ini_reading_test.moc"
