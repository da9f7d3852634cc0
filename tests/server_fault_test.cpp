// Faults against a Firebird server on loopback: the program killed in the middle of a rename,
// and the server stopped in the middle of one. Every table must end entirely old or entirely new.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "fixture/synthetic_shop.h"
#include "rename/job/rename_job.h"
#include "rename/plan/history_merge.h"
#include "rename/run/rename_run.h"
#include "rename_outcome.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QProcess>
#include <QTest>
#include <QThread>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

struct ColumnCounts {
    int employeeId = 0;
    int changedBy = 0;
    bool operator==(const ColumnCounts &) const = default;
};

} // namespace

class ServerFaultTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void killedProgramLeavesAllOrNothing();
    void serverStoppedMidRunChangesNothingThenReconnects();
    void rollbackThatFindsConnectionLostReconnectsAtOnce();

  private:
    // Which code the whole database carries: "a" or "b"; anything else describes the mix.
    QString stateOf(const QString &a, const QString &b);
    bool waitUntilOnlyAttachment();
    QMap<QString, ColumnCounts> countsOf(Channels &db, const QString &code);

    Workspace ws_;
    fixture::FirebirdServer server_;
    fixture::ShopShape shape_;
    QMap<QString, ColumnCounts> baseline_;
};

void ServerFaultTest::initTestCase()
{
    shape_.tables = 30;
    shape_.rows = 2000;
    shape_.oldCodeEvery = 20;
    QVERIFY(server_.start());
    const QString database = ws_.makeServedDatabase(server_, fixture::syntheticShopScript(shape_));
    fixture::ConnectionOptions options;
    options.database = server_.url(database);
    options.password = fixture::FirebirdServer::password();
    ws_.useConnection(options);
    Channels db;
    baseline_ = countsOf(db, shape_.oldCode);
    QCOMPARE(baseline_.size(), shape_.tables + 1);
    QCOMPARE(baseline_.value(QStringLiteral("T0001")).employeeId, 100);
}

bool ServerFaultTest::waitUntilOnlyAttachment()
{
    Channels db;
    for (int attempt = 0; attempt < 600; ++attempt) {
        const QStringList others =
            db.rows(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                   "AND MON$SYSTEM_FLAG = 0"));
        if (others == QStringList{QStringLiteral("0")})
            return true;
        QThread::msleep(50);
    }
    return false;
}

QMap<QString, ColumnCounts> ServerFaultTest::countsOf(Channels &db, const QString &code)
{
    QMap<QString, ColumnCounts> counts;
    counts[QStringLiteral("EMPLOYEE")].employeeId =
        db.rows(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {code}).value(0).toInt();
    for (int t = 1; t <= shape_.tables; ++t) {
        const QStringList row =
            db.rows(QStringLiteral("SELECT SUM(IIF(EMPLOYEE_ID = ?, 1, 0)), SUM(IIF(CHG_USER = ?, 1, 0)) "
                                   "FROM %1")
                        .arg(fixture::tableName(t)),
                    {code, code})
                .value(0)
                .split(u'|');
        counts[fixture::tableName(t)] = {row.value(0).toInt(), row.value(1).toInt()};
    }
    return counts;
}

QString ServerFaultTest::stateOf(const QString &a, const QString &b)
{
    Channels db;
    const auto countsA = countsOf(db, a), countsB = countsOf(db, b);
    const QMap<QString, ColumnCounts> none = [&] {
        QMap<QString, ColumnCounts> zero;
        for (const QString &table : baseline_.keys())
            zero[table] = {};
        return zero;
    }();
    if (countsA == baseline_ && countsB == none)
        return QStringLiteral("a");
    if (countsB == baseline_ && countsA == none)
        return QStringLiteral("b");
    QStringList mixed;
    for (const QString &table : baseline_.keys())
        mixed << QStringLiteral("%1 a=%2/%3 b=%4/%5")
                     .arg(table)
                     .arg(countsA[table].employeeId)
                     .arg(countsA[table].changedBy)
                     .arg(countsB[table].employeeId)
                     .arg(countsB[table].changedBy);
    return mixed.join(u'\n');
}

void ServerFaultTest::killedProgramLeavesAllOrNothing()
{
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/rename_driver");
    QString current = shape_.oldCode;

    // One whole run first, to learn how far a run's progress goes.
    QProcess whole;
    whole.start(driver, {current, QStringLiteral("N00")});
    QVERIFY(whole.waitForFinished(120000));
    const QByteArray wholeSaid = whole.readAll();
    QVERIFY2(whole.exitCode() == 0, wholeSaid.constData());
    const int steps = static_cast<int>(wholeSaid.count("progress "));
    QVERIFY2(steps > 1, wholeSaid.constData());
    QCOMPARE(stateOf(current, QStringLiteral("N00")), QStringLiteral("b"));
    current = QStringLiteral("N00");

    // Kill points by how far the run has gone, from its first tables to its last and then past it,
    // so that the last ones land in the commit or after it.
    int interrupted = 0, renamed = 0;
    const int trials = 14;
    for (int trial = 1; trial <= trials; ++trial) {
        const QString next = QStringLiteral("N%1").arg(trial, 2, 10, QLatin1Char('0'));
        QProcess process;
        process.start(driver, {current, next});
        QVERIFY(process.waitForStarted());
        // The last trial once the run says it is done: committed, the program not yet ended.
        const int killAt = trial < trials ? (steps * trial + trials - 2) / (trials - 1) : steps + 1;
        QByteArray said;
        while (said.count("progress ") < killAt && !said.contains("done") && process.waitForReadyRead(60000))
            said += process.readAllStandardOutput();
        QVERIFY2(said.count("progress ") >= killAt || said.contains("done"), said.constData());
        const bool wasRunning = process.state() == QProcess::Running;
        process.kill(); // SIGKILL
        QVERIFY(process.waitForFinished(30000));
        interrupted += wasRunning && process.exitStatus() == QProcess::CrashExit;
        // A commit that reached the server before the kill still completes there: read the state
        // only once the server has finished with the killed program's attachment.
        QVERIFY(waitUntilOnlyAttachment());
        const QString state = stateOf(current, next);
        QVERIFY2(state == QStringLiteral("a") || state == QStringLiteral("b"),
                 qPrintable(QStringLiteral("trial %1 left a mix:\n%2").arg(trial).arg(state)));
        if (state == QStringLiteral("b")) {
            current = next;
            ++renamed;
        }
    }
    qInfo("a whole run made %d steps of progress; %d of %d kills interrupted a run; %d trials ended renamed", steps,
          interrupted, trials, renamed);
    // The kills must have hit runs in progress, not only finished ones.
    QVERIFY2(interrupted >= 5, qPrintable(QStringLiteral("only %1 trials interrupted a run").arg(interrupted)));

    // Put the database back under its old code for the next case.
    QProcess back;
    back.start(driver, {current, shape_.oldCode});
    QVERIFY(back.waitForFinished(120000));
    QCOMPARE(back.exitCode(), 0);
}

void ServerFaultTest::serverStoppedMidRunChangesNothingThenReconnects()
{
    struct StoppingForm : RecordingForm {
        fixture::FirebirdServer *server = nullptr;
        bool stopped = false;
        void setGaugeValue(int value) override
        {
            RecordingForm::setGaugeValue(value);
            if (value == shapeMiddle && !stopped) {
                stopped = true;
                server->stop();
            }
        }
        int shapeMiddle = 0;
    } form;
    form.server = &server_;
    form.shapeMiddle = shape_.tables / 2;
    form.oldText = shape_.oldCode;
    form.newText = QStringLiteral("NEW01");

    Channels db;
    const QString message = renameOutcome(form, db).error;
    QVERIFY(form.stopped);
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: ")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("所有更新已復原，資料未變更..!")), qPrintable(message));
    QVERIFY(!form.messages.contains(QStringLiteral("Information: 處理完成..!")));

    QVERIFY(server_.start());
    QCOMPARE(stateOf(shape_.oldCode, QStringLiteral("NEW01")), QStringLiteral("a"));
    // The same connection objects reconnect on their next use, and the rename goes through.
    form.stopped = true;
    form.messages.clear();
    (void)renameOutcome(form, db);
    QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
    QCOMPARE(stateOf(shape_.oldCode, QStringLiteral("NEW01")), QStringLiteral("b"));
}

void ServerFaultTest::rollbackThatFindsConnectionLostReconnectsAtOnce()
{
    // The server restarts while the run asks, inside its transaction, whether two histories may
    // be merged (rows of every table hold E0002, which no employee holds): an answer that waits
    // for nobody, as the command line's --merge is, is given there. The answer is no, and the
    // rollback that follows is the first to meet the dead connection.
    bool restarted = false;
    rename::RenameJob job{{{0, QStringLiteral("E0001"), QStringLiteral("E0002")}}};
    job.allowMerge = [&](const QList<rename::HistoryMerge> &) {
        server_.stop();
        restarted = server_.start();
        return false;
    };
    RecordingForm progress;
    Channels db;
    const rename::RunEnd end = rename::runJob(job, db, progress);
    QVERIFY(restarted);
    QCOMPARE(end.outcome, rename::Outcome::Refused);
    QVERIFY2(end.mergeDeclined, qPrintable(end.detail));
    QVERIFY(!db.connection.connected());
    QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")), QStringList{QStringLiteral("1")});
}

VONDAL_SERVER_TEST_MAIN(ServerFaultTest, QCoreApplication)
#include "server_fault_test.moc"
