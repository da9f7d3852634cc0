// Faults at the points of a chain's two-phase commit, with the second of three databases on a
// Firebird server that the test kills: before the prepare, the run rolls back everywhere; after
// every prepare, the coordinator's commit reaches the first database and fails at the second,
// and --recover's resolution brings all three to the committed outcome, row by row.
#include "fixture/channels.h"
#include "rename/chain_recovery.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QProcess>
#include <QTest>

#include <deque>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A003', 'A002');
)");
const QStringList kNames{"SHOP1", "SHOP2", "SHOP3"};
const QString kCodes = QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE UNION ALL SELECT EMPLOYEE_ID FROM SALES "
                                      "UNION ALL SELECT CHG_USER FROM SALES ORDER BY 1");

// Each database's codes in order, as codes() gives them.
QStringList sortedCodes(QStringList lines)
{
    for (QString &line : lines) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        QStringList codes = line.mid(colon + 2).split(u',');
        std::sort(codes.begin(), codes.end());
        line = line.left(colon + 2) + codes.join(u',');
    }
    return lines;
}

} // namespace

class ChainFaultTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void serverLostAt_data();
    void serverLostAt();

  private:
    QStringList codes(); // "SHOP1: A002,A002,A003,..." per database
    QStringList limbo();

    FirebirdServer server_;
    std::unique_ptr<Workspace> ws_;
};

void ChainFaultTest::initTestCase()
{
    QVERIFY(server_.start());
}

void ChainFaultTest::init()
{
    if (!server_.running())
        QVERIFY(server_.start());
    ws_ = std::make_unique<Workspace>();
    QString file;
    for (const QString &name : kNames) {
        ConnectionOptions options;
        options.section = name;
        const QString path = ws_->makeDatabase(kShop, name + QStringLiteral(".fdb"));
        if (name == QStringLiteral("SHOP2")) {
            options.database = server_.url(path);
            options.password = FirebirdServer::password();
        } else {
            options.database = path;
        }
        file += connectionsFileText(options);
    }
    writeFile(ws_->connectionsFile(), file.toUtf8());
    pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

QStringList ChainFaultTest::codes()
{
    QStringList all;
    for (const QString &name : kNames)
        all << name + QStringLiteral(": ") + Channels(name).rows(kCodes).join(u',');
    return all;
}

QStringList ChainFaultTest::limbo()
{
    QStringList all;
    for (const QString &name : kNames)
        if (!Channels(name).connection.limboTransactions().empty())
            all << name;
    return all;
}

void ChainFaultTest::serverLostAt_data()
{
    QTest::addColumn<QString>("pause");     // the point at which the server is killed
    QTest::addColumn<int>("exitCode");      // the coordinator's
    QTest::addColumn<QStringList>("limbo"); // what it leaves in limbo
    QTest::addColumn<bool>("committed");    // the outcome after recovery
    QTest::newRow("before the prepare") << "--pause-before-prepare" << 1 << QStringList() << false;
    QTest::newRow("after every prepare") << "--pause-after-prepare" << 4 << QStringList{"SHOP2", "SHOP3"} << true;
}

void ChainFaultTest::serverLostAt()
{
    QFETCH(QString, pause);
    QFETCH(int, exitCode);
    QFETCH(QStringList, limbo);
    QFETCH(bool, committed);
    const QStringList before = codes();

    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                 QStringList{"A002", "A009", "run-5", pause} + kNames);
    const QByteArray point = pause == QStringLiteral("--pause-before-prepare") ? "renamed" : "prepared";
    QByteArray output;
    while (!output.contains(point) && driver.waitForReadyRead(30000))
        output += driver.readAll();
    QVERIFY2(output.contains(point), output.constData());
    server_.stop(true);
    driver.write("go\n");
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished(60000));
    output += driver.readAll();
    QVERIFY2(driver.exitCode() == exitCode, output.constData());

    QVERIFY(server_.start());
    QVERIFY2(this->limbo() == limbo, qPrintable(this->limbo().join(u',') + u'\n' + QString::fromUtf8(output)));
    std::deque<Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &name : kNames)
        members.append({name, &channels.emplace_back(name)});
    const QList<rename::RecoveryStep> steps = rename::recoverChain(members);
    QCOMPARE(steps.size(), limbo.size());
    for (const rename::RecoveryStep &step : steps) {
        QCOMPARE(step.action,
                 committed ? rename::RecoveryStep::Action::Committed : rename::RecoveryStep::Action::RolledBack);
    }
    channels.clear();
    QVERIFY(this->limbo().isEmpty());
    QStringList expected = before;
    if (committed)
        expected.replaceInStrings(QStringLiteral("A002"), QStringLiteral("A009"));
    QCOMPARE(codes(), sortedCodes(expected));
}

VONDAL_SERVER_TEST_MAIN(ChainFaultTest, QCoreApplication)
#include "chain_fault_test.moc"
