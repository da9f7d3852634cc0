// Opening the connection: each failing step reports its own text, parameters are read once per
// run, and the drivers file is read at every attempt.
#include "db/db_error.h"
#include "db/sql_connection.h"
#include "workspace.h"

#include <QTest>

using namespace vondal;
using vondal::testing::Workspace;

namespace {

// A complete drivers file for a connection whose DriverName is Interbase. Rows that expect a later
// step to fail or succeed build on it, so a fault in this text would turn the "<opened>" rows into
// failures.
const char *const kDrivers =
    "[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libfbclient.so.2\nGetDriverFunc=getSQLDriverINTERBASE\n";

// Folds success and failure into one string, so a table row can state either outcome in its
// expected column. Only db::DbError is turned into text; an exception of another type leaves this
// function. The connection is taken by reference, so the caller can check connected() afterwards
// or try the same object again.
QString openError(db::SqlConnection &connection)
{
    try {
        connection.open();
    } catch (const db::DbError &error) {
        return error.message();
    }
    return QStringLiteral("<opened>");
}

} // namespace

// The tests share one real database, but each writes its settings files in a Workspace of its own.
// The order inside a test matters: the settings are pointed at the files first and the
// SqlConnection is created afterwards, because the connection fixes the path of its connections
// file at creation.
class ConnectionOpeningTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void failingStepReportsItsText_data();
    void failingStepReportsItsText();
    void missingConnectionsFileNamesItsPath();
    void loginRefusalCarriesServerText();
    void parametersAreLoadedOncePerRun();
    void driversFileIsReadAtEveryAttempt();
    void connectionsPathIsSettledWhenCreated();

  private:
    // Path of the shared database, filled in by initTestCase() and put in place of %DB% in the
    // rows.
    QString database_;
    // A member rather than a local, so that it outlives the single test functions that use the
    // database made in it.
    Workspace shared_;
};

// Qt Test runs this once, before the first test function.
void ConnectionOpeningTest::initTestCase()
{
    database_ = shared_.makeDatabase(
        QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"));
}

// Rows mostly start from a pair of files that opens and spoil one thing, so the expected text can
// be put down to that one step.
void ConnectionOpeningTest::failingStepReportsItsText_data()
{
    QTest::addColumn<QString>("connections"); // %DB% stands for a real database
    QTest::addColumn<QString>("drivers");     // empty: no drivers file at all
    QTest::addColumn<QString>("expected");

    // The row for a bad SQLDialect replaces "SQLDialect=3" in this text, and the BlobSize row
    // appends to it. Keep that key and the final newline, or those rows no longer test what they
    // name.
    const QString good =
        QStringLiteral("[Vondal]\nDriverName=Interbase\nDatabase=%DB%\nUser_Name=SYSDBA\nPassword=x\nSQLDialect=3\n");
    const QString drivers = QString::fromLatin1(kDrivers);
    QTest::newRow("no Vondal section") << QStringLiteral("[Other]\nDriverName=Interbase\n") << drivers
                                       << QStringLiteral("Missing DriverName property");
    QTest::newRow("empty DriverName") << QStringLiteral("[Vondal]\nDriverName=\nDatabase=%DB%\n") << drivers
                                      << QStringLiteral("Missing DriverName property");
    QTest::newRow("no drivers file") << good << QString()
                                     << QStringLiteral("SQLConnection1: DLL/Shared Library Name not Set");
    QTest::newRow("no driver section") << good << QStringLiteral("[Oracle]\nLibraryName=x.so\nVendorLib=y.so\n")
                                       << QStringLiteral("SQLConnection1: DLL/Shared Library Name not Set");
    QTest::newRow("no LibraryName") << good << QStringLiteral("[Interbase]\nVendorLib=libfbclient.so.2\n")
                                    << QStringLiteral("SQLConnection1: DLL/Shared Library Name not Set");
    // A value of spaces alone counts as not set, with the same text as a missing key.
    QTest::newRow("blank VendorLib") << good
                                     << QStringLiteral("[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=   \n")
                                     << QStringLiteral("SQLConnection1: DLL/Shared Library Name not Set");
    QTest::newRow("empty Database") << QStringLiteral("[Vondal]\nDriverName=Interbase\nDatabase=   \n") << drivers
                                    << QStringLiteral("Missing Database property");
    QTest::newRow("driver library will not load")
        << good
        << QStringLiteral("[Interbase]\nLibraryName=libnodriver.so\nVendorLib=libfbclient.so.2\nGetDriverFunc="
                          "getSQLDriverINTERBASE\n")
        << QStringLiteral("Unable to Load libnodriver.so");
    QTest::newRow("entry function missing")
        << good
        << QStringLiteral(
               "[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libfbclient.so.2\nGetDriverFunc=getSQLDriverORACLE\n")
        << QStringLiteral("Unable to Find Procedure getSQLDriverORACLE");
    // The expected text ends in a space: the function name that should follow it is empty.
    QTest::newRow("entry function empty")
        << good << QStringLiteral("[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libfbclient.so.2\n")
        << QStringLiteral("Unable to Find Procedure ");
    QTest::newRow("client library will not load")
        << good
        << QStringLiteral(
               "[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libgds32.so\nGetDriverFunc=getSQLDriverINTERBASE\n")
        << QStringLiteral("Unable to Load libgds32.so");
    // A library without the client's functions gives the same text as one that cannot be loaded.
    QTest::newRow("client library is not a Firebird client")
        << good
        << QStringLiteral(
               "[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libz.so.1\nGetDriverFunc=getSQLDriverINTERBASE\n")
        << QStringLiteral("Unable to Load libz.so.1");
    // replace() changes the string in place, hence the copy of good.
    QTest::newRow("SQLDialect not an integer")
        << QString(good).replace(QStringLiteral("SQLDialect=3"), QStringLiteral("SQLDialect=three")) << drivers
        << QStringLiteral("'three' is not a valid integer value");
    QTest::newRow("BlobSize not an integer")
        << good + QStringLiteral("BlobSize=all\n") << drivers << QStringLiteral("'all' is not a valid integer value");
    QTest::newRow("opens") << good << drivers << QStringLiteral("<opened>");
    // The explicit length carries the bytes beyond the embedded zero, where a plain C string would
    // end.
    const QString garbage = QString::fromLatin1(QByteArray("\x01\x02garbage\xff\xfe=\x00[[]\n=\n", 18));
    QTest::newRow("connections file of garbage") << garbage << drivers << QStringLiteral("Missing DriverName property");
    QTest::newRow("drivers file of garbage")
        << good << garbage << QStringLiteral("SQLConnection1: DLL/Shared Library Name not Set");
    // 1 << 20 is 1,048,576 characters on one line; the newline after them lets the section header
    // start its own line.
    QTest::newRow("huge line before the section")
        << QString(1 << 20, u'x') + u'\n' + good << drivers << QStringLiteral("<opened>");
    // The name must come back whole: a message cut short of the 5000 characters would not compare
    // equal.
    QTest::newRow("huge driver name")
        << good
        << QStringLiteral("[Interbase]\nLibraryName=%1\nVendorLib=libfbclient.so.2\nGetDriverFunc=f\n")
               .arg(QString(5000, u'L'))
        << QStringLiteral("Unable to Load %1").arg(QString(5000, u'L'));
    // Section names match without regard to case here. Had DriverName=Oracle from [VONDAL] won,
    // the drivers file would have no section for it and the open would fail.
    QTest::newRow("duplicate sections: first value wins")
        << QStringLiteral("[Vondal]\nDriverName=Interbase\nDatabase=%DB%\n[Other]\nx=1\n[VONDAL]\nDriverName="
                          "Oracle\nSQLDialect=3\n")
        << drivers << QStringLiteral("<opened>");
    // If the second section won, the result would be a failure to load libnothing.so.
    QTest::newRow("duplicate driver sections")
        << good << drivers + QStringLiteral("[Interbase]\nVendorLib=libnothing.so\n") << QStringLiteral("<opened>");
}

void ConnectionOpeningTest::failingStepReportsItsText()
{
    QFETCH(QString, connections);
    QFETCH(QString, drivers);
    QFETCH(QString, expected);
    Workspace ws;
    const QString driversFile = ws.path(QStringLiteral("dbxdrivers.ini"));
    // With no text the file is not written, yet the settings below still name its path, which is
    // how the missing file is staged.
    if (!drivers.isEmpty())
        fixture::writeFile(driversFile, drivers.toUtf8());
    fixture::writeFile(ws.connectionsFile(), QString(connections).replace(QStringLiteral("%DB%"), database_).toUtf8());
    fixture::pointSettingsAt(ws.path(QStringLiteral("config")), ws.connectionsFile(), driversFile);

    db::SqlConnection connection;
    QCOMPARE(openError(connection), expected);
    // The connected state must agree with the text, so a failed open may not leave the object
    // connected.
    QCOMPARE(connection.connected(), expected == QStringLiteral("<opened>"));
}

void ConnectionOpeningTest::missingConnectionsFileNamesItsPath()
{
    Workspace ws;
    const QString missing = ws.path(QStringLiteral("nowhere/dbxconnections.ini"));
    fixture::pointSettingsAt(ws.path(QStringLiteral("config")), missing);
    db::SqlConnection connection;
    QCOMPARE(openError(connection), QStringLiteral("Driver/Connection Registry File '%1' not found").arg(missing));

    // Without a per-user setting the file beside the executable is meant.
    fixture::pointSettingsAt(ws.path(QStringLiteral("config")), QString());
    // A second object is needed, since the first keeps the path it was created with. It is never
    // opened; only its path is compared.
    db::SqlConnection beside;
    QCOMPARE(beside.connectionsFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/dbxconnections.ini"));
}

// The open fails on a database file that was never made. The message must carry the fixed prefix
// and the server's text naming the file, but not the password.
void ConnectionOpeningTest::loginRefusalCarriesServerText()
{
    Workspace ws;
    fixture::ConnectionOptions options;
    options.database = ws.path(QStringLiteral("missing.fdb"));
    // A distinctive value, so that finding it in the message could not be a coincidence.
    options.password = QStringLiteral("Secret-Pa55word");
    ws.useConnection(options);
    db::SqlConnection connection;
    const QString message = openError(connection);
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: Connection failed\nSQL Server Error: ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("missing.fdb")), qPrintable(message));
    QVERIFY(!message.contains(options.password));
    QVERIFY(!connection.connected());
}

void ConnectionOpeningTest::parametersAreLoadedOncePerRun()
{
    Workspace ws;
    fixture::ConnectionOptions options;
    options.database = ws.path(QStringLiteral("not-yet.fdb"));
    ws.useConnection(options);
    db::SqlConnection connection;
    // This failed attempt is what loads the parameters; without it the next attempt would be the
    // first read and would see the corrected file.
    QVERIFY(openError(connection).startsWith(QStringLiteral("dbExpress Error: Connection failed")));

    // A corrected Database takes effect only in a new run (a new connection object).
    options.database = database_;
    ws.useConnection(options);
    // Still the old name, although the file now holds the good one: a failed open does not discard
    // the loaded parameters.
    QVERIFY(openError(connection).contains(QStringLiteral("not-yet.fdb")));
    db::SqlConnection nextRun;
    QCOMPARE(openError(nextRun), QStringLiteral("<opened>"));
}

// The counterpart of parametersAreLoadedOncePerRun(): here the same object succeeds once the file
// is corrected.
void ConnectionOpeningTest::driversFileIsReadAtEveryAttempt()
{
    Workspace ws;
    const QString driversFile = ws.path(QStringLiteral("dbxdrivers.ini"));
    fixture::writeFile(
        driversFile,
        "[Interbase]\nLibraryName=libdbexpfb.so\nVendorLib=libwrong.so\nGetDriverFunc=getSQLDriverINTERBASE\n");
    fixture::ConnectionOptions options;
    options.database = database_;
    ws.useConnection(options, driversFile);
    db::SqlConnection connection;
    QCOMPARE(openError(connection), QStringLiteral("Unable to Load libwrong.so"));
    // Same path, new content, so only a fresh read of the file can change the result.
    fixture::writeFile(driversFile, kDrivers);
    QCOMPARE(openError(connection), QStringLiteral("<opened>"));
}

void ConnectionOpeningTest::connectionsPathIsSettledWhenCreated()
{
    Workspace ws;
    fixture::ConnectionOptions options;
    options.database = database_;
    ws.useConnection(options);
    // Must be created before the setting is moved, as creation is the moment under test.
    db::SqlConnection connection;
    // Pointing the setting elsewhere afterwards does not move this connection's file.
    fixture::pointSettingsAt(ws.path(QStringLiteral("config")), ws.path(QStringLiteral("elsewhere.ini")));
    // Nothing is written to elsewhere.ini, so a connection that followed the new setting would
    // fail instead of opening.
    QCOMPARE(openError(connection), QStringLiteral("<opened>"));
}

// Supplies a QCoreApplication without a GUI, which applicationDirPath() needs in
// missingConnectionsFileNamesItsPath().
QTEST_GUILESS_MAIN(ConnectionOpeningTest)
#include "connection_opening_test.moc"
