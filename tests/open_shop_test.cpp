// A rename while the shop stays open, over the test server: a till on a connection of its own
// commits sales with the old code, or changes sales' CHG_USER to it, while the run goes, held at
// the point where the old code's two passes used to split a row (between the EMPLOYEE_ID pass and
// the CHG_USER pass) until it has committed. Every row ends whole (both columns old or both new),
// the rows left behind are counted exactly, by the till's own ids, and a stop or another member's
// failure ends a chain at once whatever the order. Two renames of different codes over the same
// rows at once both end renamed, the second through retries.
#include "db/pause_points.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/tcp_relay.h"
#include "rename/chain/chain_rename.h"
#include "rename/run/rename_run.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QHash>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', 'Ann');
INSERT INTO EMPLOYEE VALUES ('B001', 'Bob');
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN
  WHILE (I <= 2000) DO BEGIN
    INSERT INTO SALES VALUES (:I, IIF(MOD(:I, 2) = 0, 'A001', 'B001'), IIF(MOD(:I, 3) = 0, 'B001', 'A001'));
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;
)");

// The rows whose two columns disagree about the rename: one renamed, the other still old.
const QString kHalfRenamed = QStringLiteral("SELECT ID FROM SALES WHERE (EMPLOYEE_ID = 'N001' AND CHG_USER = 'A001') "
                                            "OR (EMPLOYEE_ID = 'A001' AND CHG_USER = 'N001')");

// A block of the rename's statements, not a check's or the catalog's.
bool isRenameBlock(const QByteArray &sql)
{
    return sql.startsWith("EXECUTE BLOCK") && sql.contains("UPDATE ");
}

// What the till does to the old code while it runs.
enum class TillWork { Inserts, Updates };

// Another program on a connection of its own ("TILL"), each statement committed by itself.
class Till {
  public:
    explicit Till(TillWork work) : work_(work)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~Till() { stop(); }
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Blocks until the till has committed `count` more rows than it had when called.
    void waitForCommits(int count)
    {
        std::unique_lock lock(mutex_);
        const int until = committed_ + count;
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return committed_ >= until || failed_; });
    }
    // The ids of the sales it wrote or changed, for counting what was left behind.
    QStringList ids()
    {
        const std::lock_guard lock(mutex_);
        return ids_;
    }

  private:
    void run()
    {
        Channels till(QStringLiteral("TILL"));
        for (int n = 0; !stopping_; ++n) {
            // The sales it changes are Bob's with Bob as their CHG_USER: rows the run does not
            // rename, which then hold the old code.
            const int id = work_ == TillWork::Inserts ? 100000 + n : 6 * (n % 333) + 3;
            try {
                if (work_ == TillWork::Inserts)
                    till.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (%1, 'A001', 'A001')").arg(id));
                else
                    till.statements.execute(QStringLiteral("UPDATE SALES SET CHG_USER = 'A001' WHERE ID = %1").arg(id));
            } catch (const db::DbError &) {
                continue; // a row the rename holds: as a till would, it tries the next
            }
            const std::lock_guard lock(mutex_);
            ++committed_;
            if (!ids_.contains(QString::number(id)))
                ids_ << QString::number(id);
            changed_.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TillWork work_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int committed_ = 0;
    bool failed_ = false;
    QStringList ids_;
    std::thread thread_;
};

// Holds the rename's connection after its EMPLOYEE_ID pass until the till has committed more
// rows: the moment at which a run on two snapshots split the till's rows.
class HeldBetweenPasses {
  public:
    explicit HeldBetweenPasses(Till &till)
    {
        db::PausePoints points;
        points.afterStatement = [&till](const QString &connection, const QByteArray &sql, bool failed) {
            if (connection == QStringLiteral("Vondal") && !failed && isRenameBlock(sql) &&
                sql.contains("SET \"EMPLOYEE_ID\""))
                till.waitForCommits(20);
        };
        db::setPausePoints(std::move(points));
    }
    ~HeldBetweenPasses() { db::clearPausePoints(); }
};

// The till stops once the run's work is done, before its commit: what the run counts after it is
// then exactly what the till wrote after the run's snapshot.
class StoppingTheTill : public rename::Progress {
  public:
    explicit StoppingTheTill(Till &till) : till_(till) {}
    void committing() override { till_.stop(); }

  private:
    Till &till_;
};

quint64 leftBehindIn(const rename::RunEnd &end, const QString &column)
{
    quint64 rows = 0;
    for (const rename::LeftBehind &left : end.leftBehind)
        if (left.table == QStringLiteral("SALES") && left.column == column)
            rows += left.rows;
    return rows;
}

} // namespace

class OpenShopTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void everyRowWholeBesideATill_data();
    void everyRowWholeBesideATill();
    void twoRenamesOfOneRowAtOnce();
    void rowsLeftBehindByATransactionOlderThanTheRun_data();
    void rowsLeftBehindByATransactionOlderThanTheRun();
    void theTableWaitedOnIsTheOneNamed_data();
    void theTableWaitedOnIsTheOneNamed();
    void aChainEndsWhenAMemberFailsDuringAnotherRequest_data();
    void aChainEndsWhenAMemberFailsDuringAnotherRequest();

  private:
    // The shop on the server, reached as "Vondal" by the rename and as "TILL" by the till; more
    // sections of other databases of the same shop when asked.
    void makeShop(const QStringList &moreSections = {}, const QString &extraLines = {});

    FirebirdServer server_;
    std::unique_ptr<Workspace> ws_;
    // Sections reached through a relay, by its port.
    QHash<QString, int> relayed_;
};

void OpenShopTest::initTestCase()
{
    QVERIFY(server_.start());
}

void OpenShopTest::init()
{
    ws_ = std::make_unique<Workspace>();
    relayed_.clear();
}

void OpenShopTest::makeShop(const QStringList &moreSections, const QString &extraLines)
{
    const QString shop = ws_->makeServedDatabase(server_, kShop);
    QString file;
    for (const QString &section : QStringList{"Vondal", "TILL"} + moreSections) {
        ConnectionOptions options;
        options.section = section;
        const QString path = section == QStringLiteral("Vondal") || section == QStringLiteral("TILL")
                                 ? shop
                                 : ws_->makeServedDatabase(server_, kShop, section + QStringLiteral(".fdb"));
        options.database = relayed_.contains(section)
                               ? QStringLiteral("127.0.0.1/%1:%2").arg(relayed_.value(section)).arg(path)
                               : server_.url(path);
        options.password = FirebirdServer::password(server_.version());
        options.extraLines = extraLines;
        // The till never waits for the rename's rows: it moves on to its next sale.
        options.waitOnLocks = section != QStringLiteral("TILL");
        file += connectionsFileText(options);
    }
    writeFile(ws_->connectionsFile(), file.toUtf8());
    pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

void OpenShopTest::everyRowWholeBesideATill_data()
{
    QTest::addColumn<TillWork>("work");
    QTest::addColumn<bool>("chain"); // the till's shop is one member of a chain with another shop
    QTest::newRow("a till inserting sales") << TillWork::Inserts << false;
    QTest::newRow("a till changing sales' CHG_USER") << TillWork::Updates << false;
    QTest::newRow("a chain, a till inserting at one member") << TillWork::Inserts << true;
    QTest::newRow("a chain, a till changing CHG_USER at one member") << TillWork::Updates << true;
}

void OpenShopTest::everyRowWholeBesideATill()
{
    QFETCH(TillWork, work);
    QFETCH(bool, chain);
    makeShop(chain ? QStringList{"SHOP2"} : QStringList());
    Channels reader;
    rename::RunEnd end;
    QStringList tillIds;
    {
        Till till(work);
        till.waitForCommits(5);
        const HeldBetweenPasses held(till);
        Channels channels, shop2(QStringLiteral("SHOP2"));
        StoppingTheTill progress(till);
        if (chain) {
            QList<rename::ChainMember> members{{QStringLiteral("Vondal"), &channels},
                                               {QStringLiteral("SHOP2"), &shop2}};
            end = rename::runChainRename(members, {{0, "A001", "N001"}}, QStringLiteral("run-till"), progress, {},
                                         nullptr);
        } else {
            end = rename::runRename({{{0, "A001", "N001"}}}, channels, progress);
        }
        till.stop();
        tillIds = till.ids();
    }
    QVERIFY2(end.committed(), qPrintable(end.detail));
    if (chain) {
        // The other shop, with no till, ends with nothing of the old code and nothing left behind.
        QCOMPARE(
            Channels(QStringLiteral("SHOP2"))
                .rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = 'A001' OR CHG_USER = 'A001'")),
            QStringList{"0"});
        for (const rename::LeftBehind &left : end.leftBehind)
            QCOMPARE(left.database, QStringLiteral("Vondal"));
    }
    QCOMPARE(reader.rows(kHalfRenamed), QStringList());
    // Nothing of the old code but what the till wrote after the run's snapshot, and exactly that
    // is told (the run counted right after its commit; the till stopped writing before it).
    const QString ofTill = QStringLiteral(" AND ID IN (%1)").arg(tillIds.join(u','));
    const QStringList oldEmployeeId =
        reader.rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = 'A001'"));
    const QStringList oldChgUser = reader.rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE CHG_USER = 'A001'"));
    QCOMPARE(reader.rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = 'A001'") + ofTill),
             oldEmployeeId);
    QCOMPARE(reader.rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE CHG_USER = 'A001'") + ofTill), oldChgUser);
    QCOMPARE(QString::number(leftBehindIn(end, QStringLiteral("EMPLOYEE_ID"))), oldEmployeeId.first());
    QCOMPARE(QString::number(leftBehindIn(end, QStringLiteral("CHG_USER"))), oldChgUser.first());
    QVERIFY2(oldChgUser.first().toInt() >= 20, "the till wrote nothing while the run was held");
    QCOMPARE(end.retries, QStringList());
}

void OpenShopTest::twoRenamesOfOneRowAtOnce()
{
    makeShop();
    // Both runs change rows that hold both codes; whichever meets the other's commit rolls back
    // and starts again.
    rename::RunEnd first, second;
    {
        std::thread other([&] {
            Channels channels(QStringLiteral("TILL"));
            rename::Progress progress;
            second = rename::runRename({{{0, "B001", "N002"}}}, channels, progress);
        });
        Channels channels;
        rename::Progress progress;
        first = rename::runRename({{{0, "A001", "N001"}}}, channels, progress);
        other.join();
    }
    QVERIFY2(first.committed(), qPrintable(first.detail));
    QVERIFY2(second.committed(), qPrintable(second.detail));
    Channels reader;
    QCOMPARE(reader.rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID IN ('A001', 'B001') "
                                        "OR CHG_USER IN ('A001', 'B001')")),
             QStringList{"0"});
    QCOMPARE(reader.rows(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")), (QStringList{"N001", "N002"}));
}

// The rows left behind are not counted again after the commit when no other transaction can have
// written any: none was active as the run's began, and none began since. A transaction that began
// before the run, wrote a sale of the old code and committed while the run went has left that
// sale behind, unseen by the run's snapshot: it is counted and told. Without it, the count is not
// made (no count of SALES reaches the server after the commit).
void OpenShopTest::rowsLeftBehindByATransactionOlderThanTheRun_data()
{
    QTest::addColumn<bool>("olderWriter");
    QTest::newRow("an older transaction commits a sale during the run") << true;
    QTest::newRow("nothing else writes") << false;
}

void OpenShopTest::rowsLeftBehindByATransactionOlderThanTheRun()
{
    QFETCH(bool, olderWriter);
    makeShop();
    Channels till(QStringLiteral("TILL"));
    std::optional<db::TransactionScope> sale;
    if (olderWriter) {
        sale.emplace(till.connection);
        till.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (900001, 'A001', 'A001')"));
    }
    std::atomic<bool> committed{false}, countedAfter{false};
    db::PausePoints points;
    points.afterStatement = [&](const QString &connection, const QByteArray &sql, bool failed) {
        if (connection != QStringLiteral("Vondal") || failed)
            return;
        // The older transaction commits between the run's two passes, beginning none.
        if (sale && isRenameBlock(sql) && sql.contains("SET \"EMPLOYEE_ID\"")) {
            sale->commit();
            sale.reset();
        }
        if (committed && sql.contains("COUNT("))
            countedAfter = true;
    };
    db::setPausePoints(std::move(points));
    struct Committed : rename::Progress {
        std::atomic<bool> &committed;
        explicit Committed(std::atomic<bool> &flag) : committed(flag) {}
        void countingLeftBehind() override { committed = true; }
    } progress(committed);
    Channels channels;
    const rename::RunEnd end = rename::runRename({{{0, "A001", "N001"}}}, channels, progress);
    db::clearPausePoints();
    QVERIFY2(end.committed(), qPrintable(end.detail));
    QVERIFY(!sale);
    QCOMPARE(leftBehindIn(end, QStringLiteral("EMPLOYEE_ID")), olderWriter ? 1u : 0u);
    QCOMPARE(leftBehindIn(end, QStringLiteral("CHG_USER")), olderWriter ? 1u : 0u);
    QCOMPARE(bool(countedAfter), olderWriter);
    QCOMPARE(Channels().rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = 'A001' "
                                            "OR CHG_USER = 'A001'")),
             QStringList{olderWriter ? "1" : "0"});
}

// EMPLOYEE and SALES go to the server in one request; a row of SALES is held by another program.
// A remote client hands the request's answers out together, so the answers alone cannot tell which
// of the two the server is at; two seconds into the wait, the run names SALES all the same (the
// server's monitoring tables tell it), then the holder lets go; or the holder keeps it, and the
// section's LockTimeout ends the run with an error that names SALES. (Embedded, answers come table
// by table: see lock_conflict_test.)
void OpenShopTest::theTableWaitedOnIsTheOneNamed_data()
{
    QTest::addColumn<bool>("timeout");
    QTest::newRow("the holder lets go") << false;
    QTest::newRow("LockTimeout ends the wait") << true;
}

void OpenShopTest::theTableWaitedOnIsTheOneNamed()
{
    QFETCH(bool, timeout);
    makeShop({}, timeout ? QStringLiteral("LockTimeout=3\nRetryCount=0\n") : QString());
    Channels holder(QStringLiteral("TILL"));
    std::optional<db::TransactionScope> lock(std::in_place, holder.connection);
    holder.statements.execute(QStringLiteral("UPDATE SALES SET ID = ID WHERE ID = 2")); // Ann's sale
    struct Watching : rename::Progress {
        std::optional<db::TransactionScope> *lock = nullptr;
        bool letGo = true;
        bool saidWaiting = false;
        QStringList events;
        void tableRenamed(const QString &column, const QByteArray &table, quint64) override
        {
            events << QStringLiteral("renamed %1 %2").arg(column, QString::fromLatin1(table).trimmed());
        }
        void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override
        {
            if (elapsedMs < 2000 || !lock->has_value() || (saidWaiting && !letGo))
                return;
            QStringList names;
            for (const QByteArray &table : tables)
                names << QString::fromLatin1(table).trimmed();
            events << QStringLiteral("waiting %1 %2").arg(column, names.join(u','));
            saidWaiting = true;
            if (letGo)
                lock->reset(); // rolled back: the run goes on
        }
    } progress;
    progress.lock = &lock;
    progress.letGo = !timeout;
    Channels channels;
    const rename::RunEnd end = rename::runRename({{{0, "A001", "N001"}}}, channels, progress);
    if (timeout) {
        QCOMPARE(end.outcome, rename::Outcome::RolledBack);
        QVERIFY2(end.detail.contains(QStringLiteral("在資料表 SALES 的 EMPLOYEE_ID 欄位")), qPrintable(end.detail));
        QVERIFY2(progress.saidWaiting, "the wait was never said");
        QCOMPARE(progress.events.filter(QStringLiteral("waiting")), QStringList{"waiting EMPLOYEE_ID SALES"});
        QVERIFY(!progress.events.contains(QStringLiteral("renamed EMPLOYEE_ID SALES")));
        return;
    }
    QVERIFY2(end.committed(), qPrintable(end.detail));
    // EMPLOYEE's answer may come before the wait is said or after it, as the client's fetch takes
    // it: what counts is the table named, and SALES renamed once its row is let go.
    QCOMPARE(progress.events.filter(QStringLiteral("waiting")), QStringList{"waiting EMPLOYEE_ID SALES"});
    const QStringList renamed = progress.events.filter(QStringLiteral("renamed"));
    QCOMPARE(renamed.mid(0, 2), (QStringList{"renamed EMPLOYEE_ID EMPLOYEE", "renamed EMPLOYEE_ID SALES"}));
    QVERIFY(progress.events.indexOf(QStringLiteral("waiting EMPLOYEE_ID SALES")) <
            progress.events.indexOf(QStringLiteral("renamed EMPLOYEE_ID SALES")));
}

// SHOP2's rename meets a row that the test holds, and SHOP1 fails at a point of SHOP2's request:
// counted as under way but not yet sent (the cancel that goes out then meets no request), or on
// the wire, sent but not yet at the server (the relay holds it until the cancel follows it). The
// run must still end, and roll back everywhere; a run that hung here would wait for the test's
// lock until the test's time ran out.
void OpenShopTest::aChainEndsWhenAMemberFailsDuringAnotherRequest_data()
{
    QTest::addColumn<bool>("onTheWire");
    QTest::newRow("SHOP2's request not yet sent") << false;
    QTest::newRow("SHOP2's request on the wire") << true;
}

void OpenShopTest::aChainEndsWhenAMemberFailsDuringAnotherRequest()
{
    QFETCH(bool, onTheWire);
    TcpRelay relay(server_.port());
    if (onTheWire)
        relayed_.insert(QStringLiteral("SHOP2"), relay.port());
    makeShop({"SHOP1", "SHOP2"});
    Channels shop1(QStringLiteral("SHOP1"));
    // SHOP1 refuses the new code in its last statement.
    shop1.statements.execute(QStringLiteral("CREATE EXCEPTION NO_N001 'N001 is not a code here'"));
    shop1.statements.execute(QStringLiteral("CREATE TRIGGER SALES_NO_N001 FOR SALES BEFORE UPDATE AS BEGIN "
                                            "IF (NEW.CHG_USER = 'N001') THEN EXCEPTION NO_N001; END"));
    Channels holder(QStringLiteral("SHOP2"));
    db::TransactionScope lock(holder.connection);
    holder.statements.execute(QStringLiteral("UPDATE SALES SET ID = ID WHERE ID = 2"));

    std::mutex mutex;
    std::condition_variable changed;
    bool shop1Failed = false;
    bool shop2Sending = false;
    bool heldWhenShop1Failed = false;
    db::PausePoints points;
    points.afterStatement = [&](const QString &connection, const QByteArray &, bool failed) {
        if (connection == QStringLiteral("SHOP1") && failed) {
            const std::lock_guard guard(mutex);
            shop1Failed = true;
            heldWhenShop1Failed = relay.holdingRequest();
            // Whatever SHOP2 sends next (its cancel) takes the held request to the server first.
            relay.releaseAtNextSend();
            changed.notify_all();
        }
    };
    points.beforeStatement = [&](const QString &connection, const QByteArray &sql) {
        if (!isRenameBlock(sql))
            return;
        std::unique_lock guard(mutex);
        if (connection == QStringLiteral("SHOP2") && !shop2Sending) {
            shop2Sending = true;
            changed.notify_all();
            if (onTheWire) {
                relay.holdNextRequest();
                return;
            }
            changed.wait_for(guard, std::chrono::seconds(60), [&] { return shop1Failed; });
        } else if (connection == QStringLiteral("SHOP1") && sql.contains("CHG_USER")) {
            // SHOP1's failing statement waits until SHOP2's request is at the point: held before it
            // is sent, or held on the wire.
            changed.wait_for(guard, std::chrono::seconds(60), [&] { return shop2Sending; });
            guard.unlock();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (onTheWire && !relay.holdingRequest() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    db::setPausePoints(std::move(points));
    Channels one(QStringLiteral("SHOP1")), two(QStringLiteral("SHOP2"));
    QList<rename::ChainMember> members{{QStringLiteral("SHOP1"), &one}, {QStringLiteral("SHOP2"), &two}};
    rename::Progress progress;
    const rename::RunEnd end =
        rename::runChainRename(members, {{0, "A001", "N001"}}, QStringLiteral("run-1"), progress, {}, nullptr);
    db::clearPausePoints();
    QCOMPARE(end.outcome, rename::Outcome::RolledBack);
    QVERIFY2(end.detail.contains(QStringLiteral("N001 is not a code here")), qPrintable(end.detail));
    QVERIFY2(shop1Failed, "SHOP1 did not fail");
    QVERIFY2(shop2Sending, "SHOP2 never reached its rename");
    QVERIFY2(!onTheWire || heldWhenShop1Failed, "SHOP2's request was not on the wire when SHOP1 failed");
    lock.commit();
    for (const QString &section : {QStringLiteral("SHOP1"), QStringLiteral("SHOP2")})
        QCOMPARE(Channels(section).rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = 'N001' OR "
                                                       "CHG_USER = 'N001'")),
                 QStringList{"0"});
}

VONDAL_SERVER_TEST_MAIN(OpenShopTest, QCoreApplication)
#include "open_shop_test.moc"
