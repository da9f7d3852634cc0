// A program that handles SIGTERM and SIGINT itself keeps its database connection when one
// arrives: the client library's engine declines to shut itself down.
#include "db/driver_loader.h"
#include "fixture/channels.h"
#include "workspace.h"

#include <QProcess>
#include <QTest>

#include <ibase.h>

#include <atomic>
#include <csignal>
#include <dlfcn.h>

using namespace vondal;
using vondal::fixture::Channels;

namespace {

constexpr char kInChild[] = "VONDAL_ENGINE_SIGNAL_ONE_ROW";

std::atomic<int> received{0};
void countSignal(int)
{
    ++received;
}

// The engine asks every shutdown callback whether it may shut down before it does, on a thread of
// its own once a signal came: being asked too is the sign that its reaction has come and gone.
std::atomic<int> askedOnSignal{0};
int agreeToShutdown(const int reason, const int, void *)
{
    if (reason == fb_shutrsn_signal)
        ++askedOnSignal;
    return 0;
}

// Registers agreeToShutdown in the client library the driver loaded; false when it cannot.
bool askedBeforeShutdown()
{
    void *client = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!client)
        return false;
    using Register = ISC_STATUS (*)(ISC_STATUS *, FB_SHUTDOWN_CALLBACK, const int, void *);
    const auto registerCallback = reinterpret_cast<Register>(::dlsym(client, "fb_shutdown_callback"));
    ISC_STATUS_ARRAY status{};
    return registerCallback && registerCallback(status, agreeToShutdown, fb_shut_confirmation, nullptr) == 0;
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
    // The engine reacts to the first signal of a process only: each signal gets a process of its
    // own, this test again for that row alone.
    if (!qEnvironmentVariableIsSet(kInChild)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kInChild), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("connectionOutlivesSignals:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
        QVERIFY2(said.contains("PASS   : EngineSignalTest::connectionOutlivesSignals("), said.constData());
        return;
    }
    // As the program does: its own handler first, then the database.
    std::signal(number, countSignal);
    db::leaveSignalsToProgram();
    testing::Workspace ws;
    fixture::ConnectionOptions options;
    options.database = ws.makeDatabase(QStringLiteral("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7);"));
    ws.useConnection(options);
    Channels db;
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
    QVERIFY(askedBeforeShutdown());

    const int before = received;
    const int askedBefore = askedOnSignal;
    std::raise(number);
    QTRY_COMPARE(received.load(), before + 1);
    // The engine's own reaction runs on a thread of its own: once it has asked, it has decided.
    QTRY_COMPARE_WITH_TIMEOUT(askedOnSignal.load(), askedBefore + 1, 30000);
    QCOMPARE(db.rows(QStringLiteral("SELECT N FROM T")), QStringList{"7"});
    QVERIFY(db.connection.connected());
}

QTEST_GUILESS_MAIN(EngineSignalTest)
#include "engine_signal_test.moc"
