// The access layer against a Firebird server that the test starts on loopback.
#include "db/db_error.h"
#include "db/lookup_channel.h"
#include "db/statement_channel.h"
#include "error_of.h"
#include "fixture/channels.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace vondal;
using vondal::fixture::Channels;
using vondal::testing::errorOf;
using vondal::testing::Workspace;

namespace {

// Runs parameterised lookups and one update through a Channels object against a live Firebird
// server, covering good credentials, a wrong password and a server restart. initTestCase starts
// the server and builds the table once for all the tests. Each test then calls useServer to set
// the connection options before it constructs its Channels. The server and database are shared, so
// what one test changes is seen by those after it.
const QString kFindEmployee = QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?");

// Whether a process of this machine has the file open, as its descriptors in /proc say.
bool heldOpen(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted)
                return true;
    }
    return false;
}

} // namespace

class ServerConnectionTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void lookupOverServer_data();
    void lookupOverServer();
    void wrongPasswordGivesServerText();
    void serverRestartThenNextUseReconnects();
    void anotherServerOfTheMachineChangesNothing();

  private:
    void useServer(const QString &password);
    bool logsIn(const fixture::FirebirdServer &server, const QString &database);
    Workspace ws_;
    fixture::FirebirdServer server_;
    QString database_;
};

void ServerConnectionTest::initTestCase()
{
    // If this check fails, Qt Test runs none of the test functions.
    QVERIFY(server_.start());
    database_ = ws_.makeServedDatabase(
        server_, QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"
                                "INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');"
                                "INSERT INTO EMPLOYEE VALUES ('O''NEIL', '歐尼爾');"));
}

void ServerConnectionTest::useServer(const QString &password)
{
    fixture::ConnectionOptions options;
    options.database = server_.url(database_);
    options.userName = fixture::FirebirdServer::userName();
    options.password = password;
    ws_.useConnection(options);
}

void ServerConnectionTest::lookupOverServer_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::newRow("Big5 name") << QStringLiteral("A001") << 1 << QStringLiteral("陳大文");
    QTest::newRow("apostrophe") << QStringLiteral("O'NEIL") << 1 << QStringLiteral("歐尼爾");
    // 300 characters against a VARCHAR(10) key: the lookup must report zero rows, not raise an
    // error.
    QTest::newRow("too long finds nothing") << QString(300, u'A') << 0 << QString();
}

void ServerConnectionTest::lookupOverServer()
{
    QFETCH(QString, code);
    QFETCH(int, rows);
    QFETCH(QString, name);
    useServer(fixture::FirebirdServer::password());
    Channels db;
    db.lookup.lookup(kFindEmployee, {code});
    QCOMPARE(db.lookup.recordCount(), rows);
    // With zero rows there is no record to read a name from.
    if (rows)
        QCOMPARE(db.lookup.fieldAsString(1), name);
}

void ServerConnectionTest::wrongPasswordGivesServerText()
{
    const QString wrong = QStringLiteral("Wr0ng-Secret");
    useServer(wrong);
    Channels db;
    const QString message = errorOf([&] { db.lookup.lookup(kFindEmployee, {QStringLiteral("A001")}); });
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: Connection failed\nSQL Server Error: ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("user name and password")), qPrintable(message));
    // The error text may reach a user or a log, so it must not repeat the password.
    QVERIFY(!message.contains(wrong));
    QVERIFY(!db.connection.connected());
}

void ServerConnectionTest::serverRestartThenNextUseReconnects()
{
    useServer(fixture::FirebirdServer::password());
    Channels db;
    db.lookup.lookup(kFindEmployee, {QStringLiteral("A001")});
    QCOMPARE(db.lookup.recordCount(), 1);

    server_.stop();
    // The connection was open when the server stopped, so this lookup is the first to meet the
    // loss. It must fail and leave the connection marked as closed.
    const QString message = errorOf([&] { db.lookup.lookup(kFindEmployee, {QStringLiteral("A001")}); });
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: ")), qPrintable(message));
    QVERIFY(!db.connection.connected());

    QVERIFY(server_.start());
    // No new Channels and no second useServer: the same objects must reconnect by themselves.
    db.lookup.lookup(kFindEmployee, {QStringLiteral("A001")});
    QCOMPARE(db.lookup.recordCount(), 1);
    QCOMPARE(db.lookup.fieldAsString(1), QStringLiteral("陳大文"));
    // The statement channel must work over the restored connection too.
    db.statements.execute(QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_NAME = ? WHERE EMPLOYEE_ID = ?"),
                          {QStringLiteral("陳小文"), QStringLiteral("A001")});
}

bool ServerConnectionTest::logsIn(const fixture::FirebirdServer &server, const QString &database)
{
    fixture::ConnectionOptions options;
    options.database = server.url(database);
    options.userName = fixture::FirebirdServer::userName();
    options.password = fixture::FirebirdServer::password(server.version());
    ws_.useConnection(options);
    Channels db;
    const QString message = errorOf([&] { db.lookup.lookup(kFindEmployee, {QStringLiteral("A001")}); });
    if (!message.isEmpty())
        qWarning("%s: %s", qPrintable(options.database), qPrintable(message));
    return message.isEmpty() && db.lookup.recordCount() == 1;
}

// A Firebird of the machine's own (a service, or one started by hand, with lock files of its own)
// that has served a login holds the installation's security database open, which makes every other
// engine instance's login against that database fail. A test server logs in against a copy of its
// own, so such a server changes nothing.
void ServerConnectionTest::anotherServerOfTheMachineChangesNothing()
{
    const QString script = QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"
                                          "INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');");
    // Such a server, started here. Where another program of the machine holds the database already
    // (a server of its own, or an embedded engine of another test for a moment), this one's login
    // fails for that very reason, and the other stands in for it.
    fixture::FirebirdServer machines(fixture::testedServer(), fixture::FirebirdServer::Root::Installed);
    QVERIFY(machines.start());
    const QString machinesDatabase = ws_.makeServedDatabase(machines, script, QStringLiteral("machines.fdb"));
    bool startedHere = false;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     startedHere = logsIn(machines, machinesDatabase);
                     return startedHere || heldOpen(machines.securityDatabase());
                 },
                 30000),
             "nothing holds the installation's security database open");
    if (startedHere)
        QVERIFY2(heldOpen(machines.securityDatabase()), "the server started here let its security database go at once");

    fixture::FirebirdServer test;
    QVERIFY(test.start());
    QVERIFY(test.securityDatabase() != machines.securityDatabase());
    QVERIFY(logsIn(test, ws_.makeServedDatabase(test, script, QStringLiteral("test.fdb"))));
    QVERIFY(logsIn(server_, database_));
    // And the other way round: that server still logs in while the test servers run.
    if (startedHere)
        QVERIFY(logsIn(machines, machinesDatabase));
}

VONDAL_SERVER_TEST_MAIN(ServerConnectionTest, QCoreApplication)
#include "server_connection_test.moc"
