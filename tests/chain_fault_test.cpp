// Faults at the points of a chain's two-phase commit, with the second of three databases on a
// Firebird server, reached through a relay: the server killed before the prepare (the run rolls
// back everywhere) and after every prepare (the coordinator commits the first database, then the
// others at once: the third commits, the second's commit fails and leaves it in limbo, and
// --recover's resolution brings all three to the committed outcome, row by row); the prepare's answer lost on the wire
// (the run says it is in limbo, and --recover rolls it back); a row of the second database locked by another
// transaction while the program is stopped or another database fails (the run ends at once and rolls back everywhere).
#include "db/distributed_scope.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/row_wait.h"
#include "fixture/small_shop.h"
#include "fixture/tcp_relay.h"
#include "program_run.h"
#include "rename/chain/chain_recovery.h"
#include "rename/run/run_description.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <deque>
#include <functional>

#include <signal.h>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

const QString kShop = smallShopScript() + QStringLiteral(R"(
CREATE EXCEPTION NO_X999 'X999 is not a code';
COMMIT;
SET TERM ^ ;
CREATE TRIGGER SALES_NO_X999 FOR SALES BEFORE UPDATE AS BEGIN
  IF (NEW.CHG_USER = 'X999') THEN EXCEPTION NO_X999;
END^
SET TERM ; ^
)");
// The served database's prepare takes a second once the run has renamed its EMPLOYEE (commit
// triggers run at the prepare of a two-phase commit), so that a stop meets it under way. As it
// begins, it says so in PREPARES, committed on its own for others to see.
const QString kSlowPrepare = QStringLiteral(R"(
CREATE TABLE PREPARES (BEGUN TIMESTAMP);
COMMIT;
SET TERM ^ ;
CREATE TRIGGER EMPLOYEE_RENAMED FOR EMPLOYEE AFTER UPDATE AS
DECLARE MARKED INTEGER;
BEGIN
  MARKED = RDB$SET_CONTEXT('USER_TRANSACTION', 'SLOW_PREPARE', '1');
END^
CREATE TRIGGER SLOW_PREPARE ON TRANSACTION COMMIT AS
DECLARE STARTED TIMESTAMP;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'SLOW_PREPARE') = '1') THEN
  BEGIN
    IN AUTONOMOUS TRANSACTION DO INSERT INTO PREPARES VALUES (CURRENT_TIMESTAMP);
    STARTED = CAST('NOW' AS TIMESTAMP);
    WHILE (DATEDIFF(MILLISECOND FROM STARTED TO CAST('NOW' AS TIMESTAMP)) < 1000) DO
      STARTED = STARTED;
  END
END^
SET TERM ; ^
)");
// The database on the server has a section called "prepare": a member's name, which the run must
// never take for its prepare phase (a ping failing there rolls back, with no limbo).
const QStringList kNames{"SHOP1", "prepare", "SHOP3"};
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
    void prepareAnswerLost();
    void aFinishWitnessOutlivesAFailedRollback();
    void stopAroundThePrepare_data();
    void stopAroundThePrepare();
    void signalDuringThePrepare();
    void lockedRowAndAStop_data();
    void lockedRowAndAStop();

  private:
    // The real program; it must end within the deadline once the test has done `act`.
    int empCode(const QStringList &arguments, const std::function<void(QProcess &)> &act, QString *output);
    QStringList codes(); // "SHOP1: A002,A002,A003,..." per database
    QStringList limbo();

    FirebirdServer server_;
    std::unique_ptr<TcpRelay> relay_;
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
    relay_ = std::make_unique<TcpRelay>(server_.port());
    QString file;
    for (const QString &name : kNames) {
        ConnectionOptions options;
        options.section = name;
        const bool served = name == QStringLiteral("prepare");
        const QString fileName = name + QStringLiteral(".fdb");
        const QString path = served ? ws_->makeServedDatabase(server_, kShop + kSlowPrepare, fileName)
                                    : ws_->makeDatabase(kShop, fileName);
        if (served) {
            options.database = QStringLiteral("127.0.0.1/%1:%2").arg(relay_->port()).arg(path);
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
    QTest::addColumn<bool>("finish");       // a finish of an earlier run A002 -> A009, after a till's sale
    QTest::newRow("before the prepare") << "--pause-before-prepare" << 1 << QStringList() << false << false;
    QTest::newRow("after every prepare") << "--pause-after-prepare" << 4 << QStringList{"prepare"} << true << false;
    // A finish's witness holds A009 in EMPLOYEE either way: the recovery goes by its part alone.
    QTest::newRow("a finish, before the prepare") << "--pause-before-prepare" << 1 << QStringList() << false << true;
    QTest::newRow("a finish, after every prepare")
        << "--pause-after-prepare" << 4 << QStringList{"prepare"} << true << true;
}

void ChainFaultTest::serverLostAt()
{
    QFETCH(QString, pause);
    QFETCH(int, exitCode);
    QFETCH(QStringList, limbo);
    QFETCH(bool, committed);
    QFETCH(bool, finish);
    if (finish) {
        QProcess renaming;
        renaming.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                       QStringList{"A002", "A009", "run-4"} + kNames);
        QVERIFY(renaming.waitForFinished(60000));
        QVERIFY2(renaming.exitCode() == 0, renaming.readAll().constData());
        for (const QString &name : kNames)
            Channels(name).statements.execute(QStringLiteral("INSERT INTO SALES VALUES (3, 'A002', 'A002')"));
    }
    const QStringList before = codes();

    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                 QStringList{"A002", "A009", "run-5", pause} + (finish ? QStringList{"--finish"} : QStringList()) +
                     kNames);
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

// A finish's transaction keeps its first part (the witness) outermost: prepared first, rolled back
// last, and only when every other part was. With the served part's server gone after the prepare,
// the rollback cannot reach it, so the witness must stay in limbo too: a witness out of limbo would
// tell the recovery that the run was committed.
void ChainFaultTest::aFinishWitnessOutlivesAFailedRollback()
{
    const QStringList before = codes();
    std::deque<Channels> channels;
    QList<db::SqlConnection *> connections;
    for (const QString &name : QStringList{"SHOP1", "prepare"})
        connections.append(&channels.emplace_back(name).connection);
    const rename::RunDescription run{QStringLiteral("run-9"), {"SHOP1", "prepare"},   QStringLiteral("SHOP1"),
                                     QStringLiteral("A002"),  QStringLiteral("A009"), true};
    {
        db::DistributedScope transaction(connections, db::DistributedScope::FirstPart::Outermost);
        for (Channels &member : channels)
            member.statements.execute(QStringLiteral("UPDATE SALES SET CHG_USER = 'A009' WHERE CHG_USER = 'A002'"));
        transaction.prepare(rename::describeRun(run));
        server_.stop(true);
        QVERIFY_THROWS_EXCEPTION(db::DbError, transaction.rollBack());
    }
    channels.clear();
    QVERIFY(server_.start());
    QCOMPARE(limbo(), (QStringList{"SHOP1", "prepare"}));
    std::deque<Channels> recovering;
    QList<rename::ChainMember> members;
    for (const QString &name : kNames)
        members.append({name, &recovering.emplace_back(name)});
    for (const rename::RecoveryStep &step : rename::recoverChain(members))
        QCOMPARE(step.action, rename::RecoveryStep::Action::RolledBack);
    recovering.clear();
    QVERIFY(limbo().isEmpty());
    QCOMPARE(codes(), before);
}

int ChainFaultTest::empCode(const QStringList &arguments, const std::function<void(QProcess &)> &act, QString *output)
{
    const ProgramRun run = runEmpCode(arguments, {Language::Chinese, 30000, act});
    *output = run.output;
    return run.exitCode;
}

// The server prepares the run in the served database, and its answer never reaches the program:
// nobody can tell whether it holds the run, so the run may not say "rolled back".
void ChainFaultTest::prepareAnswerLost()
{
    const QStringList before = codes();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                 QStringList{"A002", "A009", "run-8", "--pause-at-prepare"} + kNames);
    QByteArray output;
    while (!output.contains("preparing") && driver.waitForReadyRead(30000))
        output += driver.readAll();
    QVERIFY2(output.contains("preparing"), output.constData());
    // Paused right before its prepare is sent: the server's next answer to the program is the
    // prepare's.
    relay_->holdNextAnswer();
    driver.write("go\n");
    driver.closeWriteChannel();
    QVERIFY2(QTest::qWaitFor([&] { return relay_->holding(); }, 30000), "the prepare's answer never came");
    relay_->cut();
    QVERIFY(driver.waitForFinished(30000));
    output += driver.readAll();
    QVERIFY2(driver.exitCode() == 4 && output.contains("--recover"), output.constData());
    QCOMPARE(limbo(), QStringList{"prepare"});

    QString said;
    QCOMPARE(empCode(
                 {"--recover"}, [](QProcess &) {}, &said),
             0);
    QVERIFY2(said.contains(QStringLiteral("prepare：交易")) && said.contains(QStringLiteral("已撤銷")),
             qPrintable(said));
    QVERIFY(limbo().isEmpty());
    QCOMPARE(codes(), before);
}

// A stop asked while the databases prepare, before the commit begins, rolls every prepared part
// back; asked once the commit has begun, it lets the commit finish everywhere. Either way every
// database ends the same, and nothing is left in limbo.
void ChainFaultTest::stopAroundThePrepare_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<bool>("committed");
    QTest::newRow("during the prepare") << "--stop-at-prepare" << 5 << QByteArray("stopped") << false;
    QTest::newRow("as the commit begins") << "--stop-after-prepare" << 0 << QByteArray("done") << true;
}

void ChainFaultTest::stopAroundThePrepare()
{
    QFETCH(QString, point);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QFETCH(bool, committed);
    const QStringList before = codes();
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                 QStringList{"A002", "A009", "run-9", point} + kNames);
    QVERIFY(driver.waitForFinished(60000));
    const QByteArray output = driver.readAll();
    QVERIFY2(driver.exitCode() == exitCode && output.contains(said), output.constData());
    QVERIFY(limbo().isEmpty());
    QStringList expected = before;
    if (committed)
        expected.replaceInStrings(QStringLiteral("A002"), QStringLiteral("A009"));
    QCOMPARE(codes(), sortedCodes(expected));
}

// The real program, sent SIGTERM once the served database's prepare has begun (it takes a
// second), so the signal meets the prepare, and the run must roll back everywhere.
void ChainFaultTest::signalDuringThePrepare()
{
    const QStringList before = codes();
    QStringList arguments{"--old", "A002", "--new", "A009"};
    for (const QString &section : kNames)
        arguments << QStringLiteral("--connection") << section;
    QByteArray progress;
    QString output;
    bool prepareBegun = false;
    const int code = empCode(
        arguments,
        [&](QProcess &process) {
            process.setReadChannel(QProcess::StandardError);
            // The line that says every database has renamed its rows.
            const QByteArray renamed = QStringLiteral("更新資料：3/3").toUtf8();
            while (!progress.contains(renamed) && process.waitForReadyRead(20000))
                progress += process.readAllStandardError();
            Channels served(QStringLiteral("prepare"));
            const QString prepares = QStringLiteral("SELECT COUNT(*) FROM PREPARES");
            const auto begun = [&] { return served.rows(prepares) != QStringList{"0"}; };
            prepareBegun =
                QTest::qWaitFor([&] { return begun() || process.state() != QProcess::Running; }, 30000) && begun();
            if (prepareBegun && process.state() == QProcess::Running && process.processId() > 0)
                ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        },
        &output);
    QVERIFY2(prepareBegun, qPrintable(QString::fromUtf8(progress) + output));
    QVERIFY2(code == 143, qPrintable(QStringLiteral("exit %1\n").arg(code) + QString::fromUtf8(progress) + output));
    QVERIFY(limbo().isEmpty());
    QCOMPARE(codes(), before);
}

void ChainFaultTest::lockedRowAndAStop_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<int>("signal"); // sent once the run waits for the lock; 0: none
    QTest::addColumn<int>("exitCode");
    QTest::newRow("a chain stopped by SIGTERM") << kNames << "A009" << SIGTERM << 143;
    QTest::newRow("a chain stopped by Ctrl+C") << kNames << "A009" << SIGINT << 130;
    QTest::newRow("one database stopped by SIGTERM") << QStringList{"prepare"} << "A009" << SIGTERM << 143;
    // SHOP1's and SHOP3's triggers refuse X999 while the served database waits for the lock.
    QTest::newRow("another database failing") << kNames << "X999" << 0 << 1;
}

void ChainFaultTest::lockedRowAndAStop()
{
    QFETCH(QStringList, sections);
    QFETCH(QString, newCode);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    const QStringList before = codes();
    QStringList arguments{"--old", "A002", "--new", newCode};
    for (const QString &section : sections)
        arguments << QStringLiteral("--connection") << section;
    QString output;
    int code = 0;
    bool sawProgress = signal == 0;
    bool sawWait = signal == 0;
    QByteArray stderrSeen;
    {
        Channels holder(QStringLiteral("prepare"));
        db::TransactionScope lock(holder.connection);
        holder.statements.execute(QStringLiteral("UPDATE SALES SET SALE_NO = SALE_NO WHERE SALE_NO = 2"), {});
        code = empCode(
            arguments,
            [&](QProcess &process) {
                if (signal == 0)
                    return;
                // Progress names SALES once the statement that meets the lock has begun.
                process.setReadChannel(QProcess::StandardError);
                QByteArray progress;
                while (!progress.contains("SALES") && process.waitForReadyRead(20000))
                    progress += process.readAllStandardError();
                sawProgress = progress.contains("SALES");
                stderrSeen = progress;
                // And the server counts its wait on the held row.
                Channels monitor(QStringLiteral("prepare"));
                sawWait = waitUntilAStatementWaitsOnARow(monitor, std::chrono::seconds(30));
                // A program that has already ended has no process id: kill(0) would signal
                // this test's whole process group.
                if (process.state() == QProcess::Running && process.processId() > 0)
                    ::kill(static_cast<pid_t>(process.processId()), signal);
            },
            &output);
    }
    QVERIFY2(sawProgress, stderrSeen.constData());
    QVERIFY2(sawWait, "the run never waited for the held row");
    QVERIFY2(code == exitCode, qPrintable(QStringLiteral("exit %1\n%2%3").arg(code).arg(stderrSeen, output)));
    if (signal == 0)
        QVERIFY2(output.contains(QStringLiteral("X999 is not a code")), qPrintable(output));
    QVERIFY(limbo().isEmpty());
    QCOMPARE(codes(), before);
}

VONDAL_SERVER_TEST_MAIN(ChainFaultTest, QCoreApplication)
#include "chain_fault_test.moc"
