// The connection lost while the rename's commit is under way, against a Firebird server on
// loopback reached through a relay: the server killed while a slow commit trigger runs (nothing
// was committed), and the server's answer to the commit cut off on the wire (everything was).
// Either way the operator is told the truth, and the next use reconnects.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "fixture/tcp_relay.h"
#include "rename/run/rename_run.h"
#include "rename_outcome.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <future>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Renaming EMPLOYEE marks the transaction; its commit then waits in a trigger until the test lets
// it go (at most a minute). Sequences are seen by every attachment at once, whatever their
// transactions: COMMIT_BEGUN says that the commit is under way on the server, and a step of
// COMMIT_RELEASED, from the test's own connection, lets it be made.
const QString kShop = QStringLiteral(R"(
CREATE SEQUENCE COMMIT_BEGUN;
CREATE SEQUENCE COMMIT_RELEASED;
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', 'A001');
INSERT INTO EMPLOYEE VALUES ('B001', '林美惠', 'A001');
INSERT INTO SALES VALUES (1, 'A001', 'B001');
INSERT INTO SALES VALUES (2, 'B001', 'A001');
COMMIT;
SET TERM ^;
CREATE TRIGGER EMPLOYEE_RENAMED FOR EMPLOYEE AFTER UPDATE AS
DECLARE MARKED INTEGER;
BEGIN
  MARKED = RDB$SET_CONTEXT('USER_TRANSACTION', 'SLOW_COMMIT', '1');
END^
CREATE TRIGGER SLOW_COMMIT ON TRANSACTION COMMIT AS
DECLARE STARTED TIMESTAMP;
DECLARE BEGUN BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'SLOW_COMMIT') = '1') THEN
  BEGIN
    BEGUN = GEN_ID(COMMIT_BEGUN, 1);
    STARTED = CAST('NOW' AS TIMESTAMP);
    WHILE (GEN_ID(COMMIT_RELEASED, 0) = 0 AND DATEDIFF(SECOND FROM STARTED TO CAST('NOW' AS TIMESTAMP)) < 60) DO
      STARTED = STARTED;
  END
END^
SET TERM ;^
)");

const QString kDone = QStringLiteral("Information: 處理完成..!");
const QString kRolledBack = QStringLiteral("\n所有更新已復原，資料未變更..!");
const QString kUnknown = QStringLiteral("\n無法確認更新是否已完成，請重新查詢原員工代號..!");

struct Outcome {
    QStringList messages;
    QString error;
};

// The test's own connection to the database, straight to the server and not through the relay.
const QString kDirect = QStringLiteral("Direct");

} // namespace

class CommitLossTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void lostCommitIsAnsweredTruthfully_data();
    void lostCommitIsAnsweredTruthfully();
    void commandLineSaysTheOutcomeIsUnknown();

  private:
    QString codeHeldByEveryRow();
    bool waitFor(const std::function<bool()> &condition, int ms);
    // Waits until the rename's commit is under way on the server, held in its trigger.
    bool commitUnderWay();
    // Lets the held commit be made.
    void releaseCommit();

    Workspace ws_;
    FirebirdServer server_;
    std::unique_ptr<TcpRelay> relay_;
    QString database_;
};

void CommitLossTest::initTestCase()
{
    QVERIFY(server_.start());
}

void CommitLossTest::init()
{
    relay_.reset();
    if (!server_.running())
        QVERIFY(server_.start());
    const char *tag = QTest::currentDataTag() ? QTest::currentDataTag() : QTest::currentTestFunction();
    database_ =
        ws_.makeServedDatabase(server_, kShop, QStringLiteral("%1.fdb").arg(QLatin1String(tag)).replace(u' ', u'-'));
    relay_ = std::make_unique<TcpRelay>(server_.port());
    ConnectionOptions options;
    options.database = QStringLiteral("127.0.0.1/%1:%2").arg(relay_->port()).arg(database_);
    options.password = FirebirdServer::password();
    ConnectionOptions direct = options;
    direct.section = kDirect;
    direct.database = server_.url(database_);
    writeFile(ws_.connectionsFile(), (connectionsFileText(options) + u'\n' + connectionsFileText(direct)).toUtf8());
    pointSettingsAt(ws_.path(QStringLiteral("config")), ws_.connectionsFile());
}

bool CommitLossTest::commitUnderWay()
{
    Channels direct(kDirect);
    return waitFor(
        [&] {
            return direct.rows(QStringLiteral("SELECT GEN_ID(COMMIT_BEGUN, 0) FROM RDB$DATABASE")) !=
                   QStringList{QStringLiteral("0")};
        },
        30000);
}

void CommitLossTest::releaseCommit()
{
    Channels direct(kDirect);
    direct.rows(QStringLiteral("SELECT GEN_ID(COMMIT_RELEASED, 1) FROM RDB$DATABASE"));
}

bool CommitLossTest::waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// "A001" or "N001" when every code column agrees, else a description of the mix.
QString CommitLossTest::codeHeldByEveryRow()
{
    Channels reader;
    const QStringList rows = reader.rows(
        QStringLiteral("SELECT 'E' || EMPLOYEE_NAME || ':' || EMPLOYEE_ID || '/' || CHG_USER FROM EMPLOYEE "
                       "UNION ALL SELECT 'S' || SALE_NO || ':' || EMPLOYEE_ID || '/' || CHG_USER FROM SALES"));
    QStringList old{"E陳大文:A001/A001", "E林美惠:B001/A001", "S1:A001/B001", "S2:B001/A001"};
    QStringList renamed = old;
    renamed.replaceInStrings(QStringLiteral("A001"), QStringLiteral("N001"));
    QStringList sorted = rows;
    for (QStringList *list : {&old, &renamed, &sorted})
        list->sort();
    if (sorted == old)
        return QStringLiteral("A001");
    if (sorted == renamed)
        return QStringLiteral("N001");
    return rows.join(u',');
}

void CommitLossTest::lostCommitIsAnsweredTruthfully_data()
{
    QTest::addColumn<bool>("killServer");       // else the server's answer is cut off on the wire
    QTest::addColumn<bool>("serverBackAtOnce"); // up again when the program reconnects to look
    QTest::addColumn<QString>("message");       // kDone, or the last line of the error
    QTest::addColumn<QString>("database");      // the code every row holds afterwards
    QTest::newRow("killed during commit, server back") << true << true << kRolledBack << "A001";
    QTest::newRow("killed during commit, server gone") << true << false << kUnknown << "A001";
    QTest::newRow("answer lost, server up") << false << true << kDone << "N001";
    QTest::newRow("answer lost, server gone") << false << false << kUnknown << "N001";
}

void CommitLossTest::lostCommitIsAnsweredTruthfully()
{
    QFETCH(bool, killServer);
    QFETCH(bool, serverBackAtOnce);
    QFETCH(QString, message);
    QFETCH(QString, database);

    Channels db;
    RecordingForm form;
    form.oldText = QStringLiteral("A001");
    form.newText = QStringLiteral("N001");
    std::future<Outcome> run = std::async(std::launch::async, [&] {
        const QString error = renameOutcome(form, db).error;
        return Outcome{form.messages, error};
    });
    // A case that fails half-way must not leave the run waiting for an answer that is held back.
    const auto release = qScopeGuard([this] { relay_->cut(); });

    // The statements are done and the commit trigger is running: whatever the server sends the
    // program next is the commit's answer, or the end of its connection.
    QVERIFY2(commitUnderWay(), "the commit never began");
    relay_->holdNextAnswer();
    if (killServer)
        server_.stop(true);
    else
        releaseCommit();
    QVERIFY2(waitFor([&] { return relay_->holding(); }, 30000), "the commit's answer never came");
    if (!killServer && !serverBackAtOnce)
        server_.stop(true); // the commit was made; now nobody can be asked about it
    if (killServer && serverBackAtOnce)
        QVERIFY(server_.start());
    relay_->cut();
    QCOMPARE(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Outcome outcome = run.get();

    if (message == kDone) {
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.messages, QStringList{kDone});
    } else {
        QVERIFY(outcome.messages.isEmpty());
        QVERIFY2(outcome.error.startsWith(QStringLiteral("dbExpress Error: Connection lost\nSQL Server Error: ")),
                 qPrintable(outcome.error));
        QVERIFY2(outcome.error.endsWith(message), qPrintable(outcome.error));
        QVERIFY2(!outcome.error.contains(kRolledBack) || message == kRolledBack, qPrintable(outcome.error));
    }

    if (!server_.running())
        QVERIFY(server_.start());
    QCOMPARE(codeHeldByEveryRow(), database);
    // The same connection objects open a new connection on their next use.
    QCOMPARE(db.rows(QStringLiteral("SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {database}),
             QStringList{QStringLiteral("陳大文")});
}

void CommitLossTest::commandLineSaysTheOutcomeIsUnknown()
{
    // The commit is made, its answer is cut off, and the server is gone when the program looks.
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"));
    program.setArguments(
        {QStringLiteral("--old"), QStringLiteral("A001"), QStringLiteral("--new"), QStringLiteral("N001")});
    program.setReadChannel(QProcess::StandardError);
    program.start();
    const auto release = qScopeGuard([this] { relay_->cut(); });
    QVERIFY2(commitUnderWay(), "the commit never began");
    relay_->holdNextAnswer();
    releaseCommit();
    QVERIFY2(waitFor([&] { return relay_->holding(); }, 30000), "the commit's answer never came");
    server_.stop(true);
    relay_->cut();
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 3);
    // Every table was done before the commit.
    const QByteArray progress = program.readAllStandardError();
    QVERIFY2(progress.contains("第 2 輪 CHG_USER 2/2"), progress.constData());
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.trimmed().endsWith(kUnknown.trimmed()), qPrintable(out));
    QVERIFY(server_.start());
    QCOMPARE(codeHeldByEveryRow(), QStringLiteral("N001"));
}

VONDAL_SERVER_TEST_MAIN(CommitLossTest, QCoreApplication)
#include "commit_loss_test.moc"
