// A rename meeting a row that another transaction holds: it waits and then completes, or meets
// the other's commit as a conflict and starts again from its checks (RetryCount times, then fails
// cleanly), gives up when LockTimeout runs out, or with WaitOnLocks off fails at once; it never
// leaves a table half renamed.
#include "db/db_error.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "fixture/row_wait.h"
#include "rename/run/rename_run.h"
#include "rename_outcome.h"
#include "workspace.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

const QString kShop = QStringLiteral(
    "CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));"
    "CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10), NOTE VARCHAR(20));"
    "CREATE TABLE ZONES (ZONE_NO INTEGER, CHG_USER VARCHAR(10));"
    "COMMIT;"
    "INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', 'A002');"
    "INSERT INTO SALES VALUES (1, 'A002', 'A002', NULL);"
    "INSERT INTO SALES VALUES (2, 'A001', 'A002', NULL);"
    "INSERT INTO ZONES VALUES (1, 'A002');");

const QString kCodes = QStringLiteral(
    "SELECT 'E', EMPLOYEE_ID, CHG_USER FROM EMPLOYEE UNION ALL SELECT 'S', EMPLOYEE_ID, CHG_USER FROM SALES "
    "UNION ALL SELECT 'Z', '', CHG_USER FROM ZONES ORDER BY 1, 2, 3");

// Another user's transaction on its own thread: it updates SALES row 2 (which carries the old
// code in CHG_USER), holds it until released, then commits or rolls back.
class OtherTransaction {
  public:
    explicit OtherTransaction(bool commit)
    {
        worker_ = std::thread([this, commit] {
            Channels other;
            db::TransactionScope scope(other.connection);
            other.statements.execute(QStringLiteral("UPDATE SALES SET NOTE = 'held' WHERE SALE_NO = 2"));
            holding_.set_value();
            release_.get_future().wait();
            if (commit)
                scope.commit();
        });
        holding_.get_future().wait();
    }
    // Both threads end with the object, even when a case fails half-way.
    ~OtherTransaction()
    {
        releaseNow();
        if (releaser_.joinable())
            releaser_.join();
        worker_.join();
    }
    // Lets go of the row after the delay, or sooner when the case ends first.
    void releaseAfter(std::chrono::milliseconds delay)
    {
        releaser_ = std::thread([this, delay] {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, delay, [this] { return released_; });
            lock.unlock();
            releaseNow();
        });
    }
    // Lets go of the row once the run waits for it, as the database tells (or when the case ends,
    // or after a minute without such a wait, so that a case that fails does not hang).
    void releaseOnceWaitedOn()
    {
        releaser_ = std::thread([this] {
            Channels monitor;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!released() && std::chrono::steady_clock::now() < giveUp) {
                if (someStatementWaitsOnARow(monitor)) {
                    waitedOn_ = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            releaseNow();
        });
    }
    bool waitedOn() const { return waitedOn_; }
    void releaseNow()
    {
        const std::lock_guard lock(mutex_);
        if (released_)
            return;
        released_ = true;
        release_.set_value();
        changed_.notify_all();
    }
    bool released()
    {
        const std::lock_guard lock(mutex_);
        return released_;
    }

  private:
    std::promise<void> holding_;
    std::promise<void> release_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::atomic<bool> waitedOn_{false};
    std::thread worker_;
    std::thread releaser_;
};

} // namespace

class LockConflictTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void waitsThenCompletesWhenOtherRollsBack();
    void waitsThenMeetsTheOthersCommit_data();
    void waitsThenMeetsTheOthersCommit();
    void failsAtOnceWithoutWaiting();
    void aLongWaitNamesItsTable();

  private:
    void useConnection(bool waitOnLocks, const QString &extraLines = {});
    QString runRename(RecordingForm &form);
    std::unique_ptr<Workspace> ws_;
    QString database_;
};

void LockConflictTest::init()
{
    ws_ = std::make_unique<Workspace>();
    database_ = ws_->makeDatabase(kShop);
}

void LockConflictTest::useConnection(bool waitOnLocks, const QString &extraLines)
{
    fixture::ConnectionOptions options;
    options.database = database_;
    options.waitOnLocks = waitOnLocks;
    options.extraLines = extraLines;
    ws_->useConnection(options);
}

QString LockConflictTest::runRename(RecordingForm &form)
{
    Channels db;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    return renameOutcome(form, db).error;
}

void LockConflictTest::waitsThenCompletesWhenOtherRollsBack()
{
    useConnection(true);
    OtherTransaction other(false);
    other.releaseOnceWaitedOn();
    RecordingForm form;
    QCOMPARE(runRename(form), QString());
    QVERIFY2(other.waitedOn(), "the run did not wait for the other transaction");
    QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
    Channels reader;
    QCOMPARE(reader.rows(kCodes), (QStringList{"E|A009|A009", "S|A001|A009", "S|A009|A009", "Z||A009"}));
}

void LockConflictTest::waitsThenMeetsTheOthersCommit_data()
{
    QTest::addColumn<QString>("section");    // lines added to the connection's section
    QTest::addColumn<int>("releaseAfterMs"); // when the other transaction commits; 0: once waited on
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("errorHas");
    // The other's commit is an update conflict: the run rolls back and starts again, and the row
    // it now reads (the other's note kept) is renamed.
    QTest::newRow("retried") << "" << 0 << true << 1 << "";
    QTest::newRow("no retries allowed") << "RetryCount=0\n"
                                        << 0 << false << 0 << "update conflicts with concurrent update";
    // The wait runs out long before the other lets go, each try's: the server says so as an
    // update conflict, so the run tries again as often as it may, then ends rolled back.
    QTest::newRow("lock timeout") << "LockTimeout=1\nRetryCount=1\n"
                                  << 60000 << false << 1 << "update conflicts with concurrent update";
}

void LockConflictTest::waitsThenMeetsTheOthersCommit()
{
    QFETCH(QString, section);
    QFETCH(int, releaseAfterMs);
    QFETCH(bool, renamed);
    QFETCH(int, retries);
    QFETCH(QString, errorHas);
    useConnection(true, section);
    Channels reader;
    const QStringList before = reader.rows(kCodes);
    OtherTransaction other(true);
    if (releaseAfterMs == 0)
        other.releaseOnceWaitedOn();
    else
        other.releaseAfter(std::chrono::milliseconds(releaseAfterMs));
    Channels db;
    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    const rename::RunEnd end = app::renameFromForm(form, db);
    QVERIFY2(end.retries.size() == retries, qPrintable(end.retries.join(u'\n') + u'\n' + end.detail));
    if (releaseAfterMs == 0)
        QVERIFY2(other.waitedOn(), "the run did not wait for the other transaction");
    else
        QVERIFY2(!other.released(), "the run waited for the other transaction to end");
    if (renamed) {
        QVERIFY2(end.committed(), qPrintable(end.detail));
        QVERIFY2(end.retries.first().contains(QStringLiteral("update conflicts with concurrent update")),
                 qPrintable(end.retries.first()));
        QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
        QCOMPARE(reader.rows(kCodes), (QStringList{"E|A009|A009", "S|A001|A009", "S|A009|A009", "Z||A009"}));
    } else {
        QCOMPARE(end.outcome, rename::Outcome::RolledBack);
        QVERIFY2(end.detail.startsWith(QStringLiteral("dbExpress Error: Lock conflict\n")), qPrintable(end.detail));
        QVERIFY2(end.detail.contains(errorHas), qPrintable(end.detail));
        QVERIFY(end.detail.endsWith(QStringLiteral("所有更新已復原，資料未變更..!")));
        // Where it met the other program: the held row is SALES's, met by the CHG_USER pass.
        QVERIFY2(end.detail.contains(QStringLiteral("在資料表 SALES 的 CHG_USER 欄位")), qPrintable(end.detail));
        QVERIFY(form.messages.isEmpty());
        QCOMPARE(reader.rows(kCodes), before);
    }
    if (releaseAfterMs == 0)
        QCOMPARE(reader.rows(QStringLiteral("SELECT NOTE FROM SALES WHERE SALE_NO = 2")), QStringList{"held"});
}

// The other program holds its row until the run says, after two seconds, which table it waits on;
// then lets go. The run names SALES in the CHG_USER pass, and completes.
void LockConflictTest::aLongWaitNamesItsTable()
{
    useConnection(true);
    OtherTransaction other(false);
    other.releaseAfter(std::chrono::seconds(60)); // only should the run never say it
    struct WaitWatchingForm : RecordingForm {
        OtherTransaction *other = nullptr;
        QStringList said;
        void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override
        {
            if (elapsedMs < 2000 || !said.isEmpty())
                return;
            for (const QByteArray &table : tables)
                said << column + u' ' + QString::fromLatin1(table).trimmed(); // as the catalog pads it
            other->releaseNow();
        }
    } form;
    form.other = &other;
    QCOMPARE(runRename(form), QString());
    QCOMPARE(form.said, QStringList{QStringLiteral("CHG_USER SALES")});
    QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
    Channels reader;
    QCOMPARE(reader.rows(kCodes), (QStringList{"E|A009|A009", "S|A001|A009", "S|A009|A009", "Z||A009"}));
}

void LockConflictTest::failsAtOnceWithoutWaiting()
{
    useConnection(false);
    Channels reader;
    const QStringList before = reader.rows(kCodes);
    OtherTransaction other(false);
    other.releaseAfter(std::chrono::seconds(60)); // a run that waited would outlast this
    RecordingForm form;
    const QString message = runRename(form);
    QVERIFY2(!other.released(), "the run waited for the other transaction");
    // Firebird 3 reports a no-wait conflict on a row as an update conflict with the holder.
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: Lock conflict\n")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("concurrent transaction")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("在資料表 SALES 的 CHG_USER 欄位")), qPrintable(message));
    QCOMPARE(reader.rows(kCodes), before);
}

QTEST_GUILESS_MAIN(LockConflictTest)
#include "lock_conflict_test.moc"
