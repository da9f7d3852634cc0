// A run's stop, on a real embedded database: the statement a watched connection is running is
// cancelled by the stop's callback and fails as cancelled, a statement after the stop is refused
// the same way, and once the watch ends the connection works as before.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "rename/stop/run_stop.h"
#include "workspace.h"

#include <QTest>

#include <future>

using namespace vondal;
using vondal::fixture::Channels;

namespace {

// Spins on the server for a minute unless cancelled.
const QString kSpin = QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE S TIMESTAMP; BEGIN "
                                     "S = CAST('NOW' AS TIMESTAMP); N = 0; "
                                     "WHILE (DATEDIFF(SECOND FROM S TO CAST('NOW' AS TIMESTAMP)) < 60) DO N = N + 1; "
                                     "SUSPEND; END");

// The error a call raised, when it raised a database error.
std::optional<db::DbError> dbErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const db::DbError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class RunStopTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void aStopCancelsTheStatementUnderWay();
    void aStatementAfterTheStopIsRefused();

  private:
    std::unique_ptr<testing::Workspace> ws_;
};

void RunStopTest::init()
{
    ws_ = std::make_unique<testing::Workspace>();
    fixture::ConnectionOptions options;
    options.database = ws_->makeDatabase(QStringLiteral("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7);"));
    ws_->useConnection(options);
}

void RunStopTest::aStopCancelsTheStatementUnderWay()
{
    Channels db;
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
    {
        rename::RunStop stop;
        const rename::CancelOnStop watch(stop.token(), db.connection);
        std::future<std::optional<db::DbError>> spinning =
            std::async(std::launch::async, [&] { return dbErrorOf([&] { db.rows(kSpin); }); });
        QTRY_VERIFY_WITH_TIMEOUT(db.connection.statementUnderway(), 30000);
        stop.stop(rename::RunStop::Reason::Requested);
        QCOMPARE(spinning.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const std::optional<db::DbError> error = spinning.get();
        QVERIFY2(error.has_value(), "the statement ran to its end");
        QVERIFY2(error->cancelled(), qPrintable(error->message()));
        QVERIFY(stop.stopped());
        QVERIFY(stop.token().stop_requested());
    }
    // The watch ended: the connection's statements go on as usual.
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
}

void RunStopTest::aStatementAfterTheStopIsRefused()
{
    Channels db;
    rename::RunStop stop;
    stop.stop(rename::RunStop::Reason::MemberFailed);
    {
        const rename::CancelOnStop watch(stop.token(), db.connection);
        const std::optional<db::DbError> error = dbErrorOf([&] { db.rows(QStringLiteral("SELECT N FROM T")); });
        QVERIFY(error.has_value());
        QVERIFY2(error->cancelled(), qPrintable(error->message()));
    }
    QCOMPARE(stop.reason(), rename::RunStop::Reason::MemberFailed);
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
}

QTEST_GUILESS_MAIN(RunStopTest)
#include "run_stop_test.moc"
