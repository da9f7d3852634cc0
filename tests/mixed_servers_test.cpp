// A chain whose shops run different servers: one database on Firebird 3 and one on Firebird 4,
// each served by its own server on loopback. The real program checks both and renames in both in
// one two-phase commit; a server lost after both prepared leaves its part in limbo, and --recover
// brings it to the witness's outcome, whichever version the witness or the lost one runs. The
// programs load the tested client library (Firebird 3's, or Firebird 4's with VONDAL_TEST_CLIENT=4).
#include "fixture/channels.h"
#include "fixture/client_library.h"
#include "fixture/firebird_server.h"
#include "fixture/small_shop.h"
#include "program_run.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

const QString kShop = smallShopScript();
const QString kCodes = QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE UNION ALL SELECT EMPLOYEE_ID FROM SALES "
                                      "UNION ALL SELECT CHG_USER FROM SALES ORDER BY 1");
const QString kBefore = QStringLiteral("A002,A002,A002,A002,A003");
const QString kAfter = QStringLiteral("A003,A009,A009,A009,A009");

} // namespace

class MixedServersTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void programsLoadTheTestedClient();
    void checkNamesEachServer();
    void chainRenamesOnBoth();
    void serverLostAfterThePrepare_data();
    void serverLostAfterThePrepare();

  private:
    FirebirdServer &serverOf(const QString &section) { return section == QStringLiteral("FB3") ? fb3_ : fb4_; }
    QString codesOf(const QString &section) { return Channels(section).rows(kCodes).join(u','); }

    FirebirdServer fb3_{ServerVersion::Firebird3};
    FirebirdServer fb4_{ServerVersion::Firebird4};
    std::unique_ptr<Workspace> ws_;
};

void MixedServersTest::initTestCase()
{
    QVERIFY(fb3_.start());
    QVERIFY(fb4_.start());
}

void MixedServersTest::init()
{
    for (FirebirdServer *server : {&fb3_, &fb4_})
        if (!server->running())
            QVERIFY(server->start());
    ws_ = std::make_unique<Workspace>();
    QString text;
    for (const QString &section : {QStringLiteral("FB3"), QStringLiteral("FB4")}) {
        FirebirdServer &server = serverOf(section);
        ConnectionOptions options;
        options.section = section;
        options.database = server.url(ws_->makeServedDatabase(server, kShop, section + QStringLiteral(".fdb")));
        options.password = FirebirdServer::password(server.version());
        text += connectionsFileText(options) + u'\n';
    }
    writeFile(ws_->connectionsFile(), text.toUtf8());
    pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile(),
                    driversFileForTestedClient(ws_->path(QString())));
}

// The loader's own account of the client library the program initialised: the system's, or
// Firebird 4's from its install.
void MixedServersTest::programsLoadTheTestedClient()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    process.setProcessEnvironment(environment);
    const Launch launch = withTestedClient(QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"),
                                           {"--check", "--connection", "FB4"});
    process.start(launch.program, launch.arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(process.readAll());
    const QRegularExpression client(QStringLiteral("calling init: (\\S*/libfbclient\\.so\\.2)"));
    const QRegularExpressionMatch match = client.match(said);
    QVERIFY2(match.hasMatch(), qPrintable(said.right(2000)));
    QVERIFY2(testsFirebird4Client() == match.captured(1).startsWith(QStringLiteral("/opt/empcode-firebird4/")),
             qPrintable(match.captured(1)));
    QVERIFY2(said.contains(QStringLiteral("可以更新\t是")), qPrintable(said.right(2000)));
}

// Each server's own version and on-disk structure, read from the server, not assumed.
void MixedServersTest::checkNamesEachServer()
{
    for (const auto &[section, version, ods] : {std::tuple{"FB3", "3.0.", "12.0"}, std::tuple{"FB4", "4.0.", "13.0"}}) {
        const ProgramRun run = runEmpCode({"--check", "--connection", section});
        const QString &said = run.output;
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(
            said.contains(QRegularExpression(QStringLiteral("伺服器版本\\S*\\s+%1\\d").arg(QLatin1String(version)))),
            qPrintable(said));
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("ODS\\S*\\s+%1").arg(QLatin1String(ods)))),
                 qPrintable(said));
    }
}

void MixedServersTest::chainRenamesOnBoth()
{
    QCOMPARE(codesOf(QStringLiteral("FB3")), kBefore);
    QCOMPARE(codesOf(QStringLiteral("FB4")), kBefore);
    const ProgramRun run = runEmpCode({"--connection", "FB3", "--connection", "FB4", "--old", "A002", "--new", "A009"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(codesOf(QStringLiteral("FB3")), kAfter);
    QCOMPARE(codesOf(QStringLiteral("FB4")), kAfter);
    QVERIFY(Channels(QStringLiteral("FB3")).connection.limboTransactions().empty());
    QVERIFY(Channels(QStringLiteral("FB4")).connection.limboTransactions().empty());
}

// The first member is the witness: it commits first, and the other's server is killed before its
// commit, so the other's part waits in limbo for the recovery to commit it.
void MixedServersTest::serverLostAfterThePrepare_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::newRow("Firebird 4 lost, Firebird 3 the witness") << QStringList{"FB3", "FB4"};
    QTest::newRow("Firebird 3 lost, Firebird 4 the witness") << QStringList{"FB4", "FB3"};
}

void MixedServersTest::serverLostAfterThePrepare()
{
    QFETCH(QStringList, members);
    const QString lost = members.last();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    const Launch launch = withTestedClient(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                                           QStringList{"A002", "A009", "run-mixed", "--pause-after-prepare"} + members);
    driver.start(launch.program, launch.arguments);
    QByteArray output;
    while (!output.contains("prepared") && driver.waitForReadyRead(30000))
        output += driver.readAll();
    if (!output.contains("prepared")) { // all it said, to the end, when it ended early
        driver.waitForFinished(10000);
        output += driver.readAll();
    }
    QVERIFY2(output.contains("prepared"), output.constData());
    serverOf(lost).stop(true);
    driver.write("go\n");
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished(60000));
    output += driver.readAll();
    QVERIFY2(driver.exitCode() == 4, output.constData());
    QVERIFY(serverOf(lost).start());
    QVERIFY(!Channels(lost).connection.limboTransactions().empty());

    const ProgramRun recovered = runEmpCode({"--recover", "--connection", "FB3", "--connection", "FB4"});
    const QString &said = recovered.output;
    QCOMPARE(recovered.exitCode, 0);
    QVERIFY2(said.contains(lost + QStringLiteral("：交易")), qPrintable(said));
    for (const QString &section : members) {
        QVERIFY(Channels(section).connection.limboTransactions().empty());
        QCOMPARE(codesOf(section), kAfter);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const ServerVersion version : {ServerVersion::Firebird3, ServerVersion::Firebird4}) {
        QString reason;
        if (!FirebirdServer::available(&reason, version)) {
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(reason));
            return 77;
        }
    }
    MixedServersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mixed_servers_test.moc"
