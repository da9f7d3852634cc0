// A stop ends the real program at once in every mode: while its connection opens to a server
// that accepts and never answers, while a statement waits for a row another program has locked,
// and between statements over a slow link. Each case must end within a deadline with the
// signal's exit code, nothing changed and nothing in limbo, and a rename that had begun leaves
// its journal record.
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/row_wait.h"
#include "fixture/synthetic_shop.h"
#include "fixture/tcp_relay.h"
#include "program_run.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// A stop must end the program within a second; the deadline leaves room for a loaded machine and
// the sanitizers, and is still far below the three minutes a stop once took.
constexpr qint64 kDeadlineMs = 4000;
// Each direction's delay over the slow link: a round trip of 300 ms.
constexpr std::chrono::milliseconds kSlowLink(150);
constexpr int kTables = 12;

// A loopback port whose connections the kernel accepts and nobody ever answers.
class SilentListener {
  public:
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    int port() const { return port_; }
    // Whether a connection waits to be accepted: its caller is past the TCP handshake, waiting for
    // the server's first word.
    bool called() const
    {
        pollfd pending{fd_, POLLIN, 0};
        return ::poll(&pending, 1, 0) > 0;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

const QStringList kSections{QStringLiteral("Vondal"), QStringLiteral("Second")};

// The arguments of each mode; a chain runs over both sections.
QStringList argumentsOf(const QString &mode, const QString &batchFile)
{
    if (mode == QLatin1String("rename"))
        return {"--old", "OLD01", "--new", "NEW01"};
    if (mode == QLatin1String("dry run"))
        return {"--old", "OLD01", "--new", "NEW01", "--dry-run"};
    if (mode == QLatin1String("batch"))
        return {"--batch", batchFile};
    if (mode == QLatin1String("chain"))
        return {"--connection", "Vondal", "--connection", "Second", "--old", "OLD01", "--new", "NEW01"};
    if (mode == QLatin1String("check"))
        return {"--check"};
    return {"--recover"};
}

bool renames(const QString &mode)
{
    return mode == QLatin1String("rename") || mode == QLatin1String("batch") || mode == QLatin1String("chain");
}

} // namespace

class StopTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void stopEndsEveryModeAtOnce_data();
    void stopEndsEveryModeAtOnce();
    void unansweredConnectionGivesUpByItself();

  private:
    // Points both sections at the shops through `host` ("127.0.0.1/PORT"), with the extra lines.
    void useSections(const QString &host, const QString &extra = QString());
    QString rowsOf(const QString &section, const QString &code);

    Workspace ws_;
    FirebirdServer server_;
    QStringList files_;
};

void StopTest::initTestCase()
{
    QVERIFY(server_.start());
    ShopShape shape;
    shape.tables = kTables;
    shape.rows = 40;
    shape.oldCodeEvery = 4;
    for (const QString &section : kSections)
        files_ << ws_.makeServedDatabase(server_, syntheticShopScript(shape), section + QStringLiteral(".fdb"));
    fixture::writeFile(ws_.path(QStringLiteral("pairs.txt")), "OLD01,NEW01\n");
}

void StopTest::useSections(const QString &host, const QString &extra)
{
    QString text;
    for (qsizetype i = 0; i < kSections.size(); ++i) {
        ConnectionOptions options;
        options.section = kSections[i];
        options.database = host + u':' + files_[i];
        options.password = FirebirdServer::password();
        options.extraLines = extra;
        text += connectionsFileText(options) + u'\n';
    }
    fixture::writeFile(ws_.connectionsFile(), text.toUtf8());
    pointSettingsAt(ws_.path(QStringLiteral("config")), ws_.connectionsFile());
}

// The rows of every table of the section's shop that hold the code, table by table.
QString StopTest::rowsOf(const QString &section, const QString &code)
{
    useSections(QStringLiteral("127.0.0.1/%1").arg(server_.port()));
    Channels shop(section);
    QStringList counts;
    for (int table = 1; table <= kTables; ++table)
        counts << shop.rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPLOYEE_ID = '%2' OR CHG_USER = '%2'")
                                .arg(tableName(table), code))
                      .join(u',');
    return counts.join(u' ');
}

void StopTest::stopEndsEveryModeAtOnce_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("where"); // "connecting", "lock" or "slow link"
    QTest::addColumn<int>("signal");
    const QStringList modes{"rename", "dry run", "batch", "chain", "check", "recover"};
    for (const QString &mode : modes) {
        QTest::newRow(qPrintable(mode + QStringLiteral(", connecting"))) << mode << "connecting" << SIGINT;
        QTest::newRow(qPrintable(mode + QStringLiteral(", slow link"))) << mode << "slow link" << SIGTERM;
        // Only what writes can meet another program's lock.
        if (renames(mode))
            QTest::newRow(qPrintable(mode + QStringLiteral(", waiting on a lock"))) << mode << "lock" << SIGINT;
    }
}

void StopTest::stopEndsEveryModeAtOnce()
{
    QFETCH(QString, mode);
    QFETCH(QString, where);
    QFETCH(int, signal);
    const QString before = rowsOf(QStringLiteral("Vondal"), QStringLiteral("OLD01"));
    const qsizetype recordsBefore = ws_.journal().size();

    SilentListener listener;
    TcpRelay relay(server_.port(), kSlowLink);
    std::unique_ptr<Channels> locker;
    std::unique_ptr<db::TransactionScope> lock;
    if (where == QLatin1String("connecting")) {
        useSections(QStringLiteral("127.0.0.1/%1").arg(listener.port()));
    } else if (where == QLatin1String("slow link")) {
        useSections(QStringLiteral("127.0.0.1/%1").arg(relay.port()));
    } else {
        useSections(QStringLiteral("127.0.0.1/%1").arg(server_.port()));
        // The last table's first row of the old code, changed and not committed by another program.
        locker = std::make_unique<Channels>(QStringLiteral("Vondal"));
        locker->connection.open();
        lock = std::make_unique<db::TransactionScope>(locker->connection);
        QVERIFY(locker->connection.execute(
                    QStringLiteral("UPDATE %1 SET PADDING = 'locked' WHERE ID = (SELECT MIN(ID) FROM %1 WHERE "
                                   "EMPLOYEE_ID = 'OLD01')")
                        .arg(tableName(kTables)),
                    {}) == 1);
    }

    QProcess program;
    startEmpCode(program, argumentsOf(mode, ws_.path(QStringLiteral("pairs.txt"))));
    QVERIFY(program.waitForStarted());
    if (where == QLatin1String("slow link")) {
        // Past the opening (a handful of requests), in the middle of the work.
        QElapsedTimer waiting;
        waiting.start();
        while (relay.requests() < 7 && waiting.elapsed() < 30000 && program.state() == QProcess::Running)
            QTest::qWait(10);
    } else if (where == QLatin1String("connecting")) {
        QVERIFY2(QTest::qWaitFor([&] { return listener.called() || program.state() != QProcess::Running; }, 30000),
                 "the program never called the server");
    } else {
        Channels monitor(QStringLiteral("Vondal"));
        QVERIFY2(waitUntilAStatementWaitsOnARow(monitor, std::chrono::seconds(30)), "the program never met the lock");
    }
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.processId()), signal);
    const bool ended = program.waitForFinished(60000);
    const qint64 tookMs = clock.elapsed();
    const QString said = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    lock.reset();
    locker.reset();
    QVERIFY(ended);
    qInfo("ended %lld ms after the signal", tookMs);
    QVERIFY2(tookMs < kDeadlineMs,
             qPrintable(QStringLiteral("ended %1 ms after the signal\n%2").arg(tookMs).arg(said)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 128 + signal,
             qPrintable(QStringLiteral("exit %1\n%2").arg(program.exitCode()).arg(said)));

    QCOMPARE(rowsOf(QStringLiteral("Vondal"), QStringLiteral("OLD01")), before);
    QCOMPARE(rowsOf(QStringLiteral("Second"), QStringLiteral("OLD01")), before);
    for (const QString &section : kSections) {
        Channels shop(section);
        QVERIFY(shop.connection.limboTransactions().empty());
    }
    const QList<QJsonObject> records = ws_.journal();
    if (renames(mode)) {
        QCOMPARE(records.size(), recordsBefore + 1);
        // Stopped while it connected, it had not begun; on a slow link, it may have been in its
        // checks still, or in its transaction.
        const QString outcome = records.last().value("outcome").toString();
        if (where == QLatin1String("connecting"))
            QCOMPARE(outcome, QStringLiteral("not started"));
        else if (where == QLatin1String("lock"))
            QCOMPARE(outcome, QStringLiteral("rolled back"));
        else
            QVERIFY2(outcome == QLatin1String("rolled back") || outcome == QLatin1String("not started"),
                     qPrintable(outcome));
        QCOMPARE(records.last().value("detail").toString(), QStringLiteral("stopped by a signal"));
    } else {
        QCOMPARE(records.size(), recordsBefore);
    }
}

void StopTest::unansweredConnectionGivesUpByItself()
{
    SilentListener listener;
    useSections(QStringLiteral("127.0.0.1/%1").arg(listener.port()), QStringLiteral("ConnectTimeout=1\n"));
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    startEmpCode(program, {"--old", "OLD01", "--new", "NEW01"});
    QVERIFY(program.waitForFinished(60000));
    QVERIFY2(clock.elapsed() < 1000 + kDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(program.exitCode(), 1);
    const QString said = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(said.contains(QStringLiteral("127.0.0.1/%1:%2 在 1 秒內沒有回應").arg(listener.port()).arg(files_[0])),
             qPrintable(said));
    QCOMPARE(ws_.journal().last().value("outcome").toString(), QStringLiteral("not started"));
}

VONDAL_SERVER_TEST_MAIN(StopTest, QCoreApplication)
#include "stop_test.moc"
