// A program that handles SIGTERM and SIGINT itself keeps its database connection when one
// arrives: the client library's engine declines to shut itself down.
#include "db/driver_loader.h"
#include "fixture/channels.h"
#include "workspace.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>

using namespace vondal;
using vondal::fixture::Channels;

namespace {

std::atomic<int> received{0};
void countSignal(int)
{
    ++received;
}

} // namespace

class EngineSignalTest : public QObject {
    Q_OBJECT
  private slots:
    void connectionOutlivesSignals_data();
    void connectionOutlivesSignals();
};

void EngineSignalTest::connectionOutlivesSignals_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void EngineSignalTest::connectionOutlivesSignals()
{
    QFETCH(int, number);
    // As the program does: its own handler first, then the database.
    std::signal(number, countSignal);
    db::leaveSignalsToProgram();
    testing::Workspace ws;
    fixture::ConnectionOptions options;
    options.database = ws.makeDatabase(QStringLiteral("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7);"));
    ws.useConnection(options);
    Channels db;
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});

    const int before = received;
    std::raise(number);
    QTRY_COMPARE(received.load(), before + 1);
    // The engine's own reaction runs on a thread of its own; give it the time it would take.
    QThread::msleep(500);
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
    QVERIFY(db.connection.connected());
}

QTEST_GUILESS_MAIN(EngineSignalTest)
#include "engine_signal_test.moc"
