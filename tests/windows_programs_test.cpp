// The Windows programs, as their installer put them into a Wine prefix, against a Firebird 3 server
// on this machine's loopback, through their own fbclient.dll. The command line's cases run the
// Windows empcode.com and this build's empcode with the same arguments over the same databases:
// they must end with the same exit code, say the same and leave the same data. Then what only the
// Windows side has: the registry values that move the configuration, the journal under
// %LOCALAPPDATA%, Ctrl+C, and the window, read off a screenshot.
//
// scripts/windows/test installs the package and runs this with VONDAL_WINDOWS_PROGRAMS set to the
// installation folder (a path on this machine inside WINEPREFIX); without it the test is skipped.
#include "crossed_shop.h"
#include "fixture/channels.h"
#include "fixture/firebird_server.h"
#include "fixture/row_wait.h"
#include "fixture/settings_fixture.h"
#include "workspace.h"

#include "db/transaction_scope.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace vondal;
using namespace vondal::testing;
using vondal::fixture::Channels;

namespace {

const QString kShop = crossedShopScript();
const QString kCodes = crossedShopCodes();

const QStringList kShops{"Vondal", "SHOP2"};
const QString kRegistryKey = QStringLiteral("HKCU\\Software\\Borland\\DBExpress");

struct Run {
    int exitCode = -1; // -1: it did not end by itself in time, or crashed
    QString output;    // standard output and error, interleaved
};

QString installed()
{
    return qEnvironmentVariable("VONDAL_WINDOWS_PROGRAMS");
}

// The same file as a Windows program names it: Wine's Z: drive is this machine's root.
QString windowsPath(const QString &path)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(path).replace(u'/', u'\\');
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    return environment;
}

Run finish(QProcess &process, int deadlineMs = 120000)
{
    const bool ended = process.waitForFinished(deadlineMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    Run run;
    run.output = QString::fromUtf8(process.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

void startWindows(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessEnvironment(programEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("wine"), QStringList{QDir(installed()).filePath(program)} + arguments);
}

Run runWindows(const QString &program, const QStringList &arguments)
{
    QProcess process;
    startWindows(process, program, arguments);
    return finish(process);
}

Run runLinux(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/empcode"), arguments);
    return finish(process);
}

// Sets the per-user registry value, or removes it when the value is empty.
void setRegistryValue(const QString &name, const QString &value)
{
    QProcess reg;
    reg.setProcessEnvironment(programEnvironment());
    reg.setProcessChannelMode(QProcess::MergedChannels);
    if (value.isEmpty())
        reg.start(QStringLiteral("wine"), {"reg", "delete", kRegistryKey, "/v", name, "/f"});
    else
        reg.start(QStringLiteral("wine"), {"reg", "add", kRegistryKey, "/v", name, "/t", "REG_SZ", "/d", value, "/f"});
    if (!reg.waitForFinished(60000) || (!value.isEmpty() && reg.exitCode() != 0))
        throw std::runtime_error("wine reg failed: " + reg.readAll().toStdString());
}

// What differs between the two programs' words by nature: a file's name as each platform writes it.
QString alike(QString output, const QString &folder)
{
    return output.replace(windowsPath(folder) + u'\\', folder + u'/').replace(u'\\', u'/');
}

} // namespace

class WindowsProgramsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void commandLineEndsAsOnLinux_data();
    void commandLineEndsAsOnLinux();
    void dryRunAndCheckAgreeWithTheRun();
    void registryValuesMoveTheConfiguration();
    void chainCommitsInTwoPhasesAndRecoverSettlesALimbo();
    void ctrlCRollsTheRunBack();
    void windowShowsTheNameOfAnOldCode();
    void demoMakerMakesADatabaseOnTheServer();

  private:
    void makeShops();
    QStringList codes(const QString &shop = QStringLiteral("Vondal"));
    QStringList limbo();

    fixture::FirebirdServer server_;
    std::unique_ptr<Workspace> ws_;
};

void WindowsProgramsTest::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QDir(installed()).filePath(QStringLiteral("empcode.com"))), qPrintable(installed()));
    QVERIFY(server_.start());
}

void WindowsProgramsTest::cleanupTestCase()
{
    setRegistryValue(QStringLiteral("Connection Registry File"), QString());
    setRegistryValue(QStringLiteral("Driver Registry File"), QString());
}

// Fresh databases for every case, on the server, and both programs pointed at them: this build's
// through its per-user settings file, the Windows one through the registry.
void WindowsProgramsTest::init()
{
    ws_ = std::make_unique<Workspace>();
    makeShops();
    setRegistryValue(QStringLiteral("Connection Registry File"), windowsPath(ws_->connectionsFile()));
    setRegistryValue(QStringLiteral("Driver Registry File"), QString());
}

void WindowsProgramsTest::makeShops()
{
    QString file;
    for (const QString &shop : kShops) {
        fixture::ConnectionOptions options;
        options.section = shop;
        options.database = server_.url(ws_->makeServedDatabase(server_, kShop, shop + QStringLiteral(".fdb")));
        options.password = fixture::FirebirdServer::password();
        file += fixture::connectionsFileText(options);
    }
    fixture::writeFile(ws_->connectionsFile(), file.toUtf8());
    fixture::pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

QStringList WindowsProgramsTest::codes(const QString &shop)
{
    return Channels(shop).rows(kCodes);
}

QStringList WindowsProgramsTest::limbo()
{
    QStringList all;
    for (const QString &shop : kShops)
        for (std::int64_t id : Channels(shop).connection.limboTransactions())
            all << QStringLiteral("%1:%2").arg(shop).arg(id);
    return all;
}

void WindowsProgramsTest::commandLineEndsAsOnLinux_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // a line the output must hold, besides being Linux's
    QTest::addColumn<bool>("renamed");
    const QStringList rename{"--old", "A002", "--new", "A009"};
    QTest::newRow("renamed") << rename << 0 << "共更新 3 個資料表中的 7 筆資料..!" << true;
    QTest::newRow("dry run") << (QStringList(rename) << "--dry-run") << 0 << "合計\t\t7" << false;
    QTest::newRow("batch") << QStringList{"--batch", "pairs.txt"} << 0 << "" << true;
    QTest::newRow("new code in use") << QStringList{"--old", "A002", "--new", "A001"} << 2
                                     << "新員工代號已存在於目前資料中..!" << false;
    QTest::newRow("old code missing") << QStringList{"--old", "Z999", "--new", "A009"} << 2
                                      << "原員工代號不存在目前資料中..!" << false;
    QTest::newRow("new code longer than the columns")
        << QStringList{"--old", "A002", "--new", "A0000000009"} << 2 << "未更新任何資料..!" << false;
    QTest::newRow("refused by the database")
        << QStringList{"--old", "A002", "--new", "X999"} << 1 << "所有更新已復原，資料未變更..!" << false;
    QTest::newRow("no such section") << QStringList{"--connection", "Nope", "--old", "A002", "--new", "A009"} << 1 << ""
                                     << false;
    QTest::newRow("--new missing") << QStringList{"--old", "A002"} << 64 << "empcode: 需要 --old 與 --new 兩者..!"
                                   << false;
    QTest::newRow("check") << QStringList{"--check"} << 0 << "Vondal\t可以更新\t是" << false;
    QTest::newRow("version") << QStringList{"--version"} << 0 << "" << false;
}

// Each case twice, from the same databases: this build's program, then the Windows one.
void WindowsProgramsTest::commandLineEndsAsOnLinux()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, renamed);
    // The batch file is the workspace's own, written where each program reads it.
    auto withFiles = [&](bool windows) {
        QStringList result = arguments;
        if (const qsizetype batch = arguments.indexOf(QStringLiteral("pairs.txt")); batch >= 0) {
            fixture::writeFile(ws_->path(arguments[batch]), "A002,A009\nA001,A008\n");
            result[batch] = windows ? windowsPath(ws_->path(arguments[batch])) : ws_->path(arguments[batch]);
        }
        return result;
    };
    const QString folder = QFileInfo(ws_->connectionsFile()).absolutePath();
    const QStringList before = codes();

    const Run linux = runLinux(withFiles(false));
    const QStringList afterLinux = codes();
    QCOMPARE(afterLinux != before, renamed);
    if (renamed) {
        ws_ = std::make_unique<Workspace>();
        makeShops();
        setRegistryValue(QStringLiteral("Connection Registry File"), windowsPath(ws_->connectionsFile()));
    }
    const Run windows = runWindows(QStringLiteral("empcode.com"), withFiles(true));

    QVERIFY2(linux.exitCode == exitCode, qPrintable(linux.output));
    QVERIFY2(windows.exitCode == exitCode, qPrintable(windows.output));
    QVERIFY2(said.isEmpty() || windows.output.split(u'\n').contains(said), qPrintable(windows.output));
    const QString linuxFolder = QFileInfo(ws_->connectionsFile()).absolutePath();
    QCOMPARE(alike(windows.output, linuxFolder), QString(linux.output).replace(folder, linuxFolder));
    QCOMPARE(codes(), afterLinux);
}

// What a dry run and --check foretell is what the run then does.
void WindowsProgramsTest::dryRunAndCheckAgreeWithTheRun()
{
    const Run check = runWindows(QStringLiteral("empcode.com"), {"--check"});
    QVERIFY2(check.exitCode == 0 && check.output.contains(QStringLiteral("Vondal\t可以更新\t是")),
             qPrintable(check.output));
    QVERIFY2(check.output.contains(QStringLiteral("Vondal\t第 1 輪（EMPLOYEE_ID）資料表\t2")) &&
                 check.output.contains(QStringLiteral("Vondal\t第 2 輪（CHG_USER）資料表\t3")),
             qPrintable(check.output));
    const QStringList renameA002{"--old", "A002", "--new", "A009"};
    const Run dry = runWindows(QStringLiteral("empcode.com"), QStringList(renameA002) << "--dry-run");
    QCOMPARE(dry.exitCode, 0);
    const QStringList forecast = dry.output.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(forecast.last(), QStringLiteral("合計\t\t7"));
    const QStringList before = codes();
    const Run run = runWindows(QStringLiteral("empcode.com"), renameA002);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.split(u'\n').contains(QStringLiteral("共更新 3 個資料表中的 7 筆資料..!")),
             qPrintable(run.output));
    int changed = 0;
    const QStringList after = codes();
    for (qsizetype i = 0; i < before.size(); ++i)
        for (int field = 1; field <= 2; ++field)
            changed += before[i].section(u'|', field, field) != after[i].section(u'|', field, field);
    QCOMPARE(changed, 7);
    QVERIFY(!after.join(u'\n').contains(QStringLiteral("A002")));

    // The journal is the Windows user's own, under %LOCALAPPDATA%.
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    QDirIterator users(prefix + QStringLiteral("/drive_c/users"), QDir::Dirs | QDir::NoDotAndDotDot);
    QString journal;
    while (users.hasNext()) {
        const QString candidate = users.next() + QStringLiteral("/AppData/Local/EmpCode/renames.jsonl");
        if (QFileInfo::exists(candidate))
            journal = candidate;
    }
    QVERIFY2(!journal.isEmpty(), "no journal under the Wine user's AppData/Local");
    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() >= 2);
    const QJsonObject last = QJsonDocument::fromJson(lines[lines.size() - 2]).object();
    QCOMPARE(last.value(QStringLiteral("outcome")).toString(), QStringLiteral("renamed"));
    QCOMPARE(last.value(QStringLiteral("pairs")).toArray().at(0).toObject().value(QStringLiteral("old")).toString(),
             QStringLiteral("A002"));
}

// Without the registry values, the programs read the files installed beside them; each value
// moves one of them.
void WindowsProgramsTest::registryValuesMoveTheConfiguration()
{
    setRegistryValue(QStringLiteral("Connection Registry File"), QString());
    Run run = runWindows(QStringLiteral("empcode.com"), {"--old", "A002", "--new", "A009"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("dbxconnections.ini")) &&
                 run.output.contains(QStringLiteral("[Vondal]")),
             qPrintable(run.output));

    setRegistryValue(QStringLiteral("Connection Registry File"), windowsPath(ws_->connectionsFile()));
    const QString drivers = ws_->path(QStringLiteral("drivers.ini"));
    fixture::writeFile(drivers, "[Interbase]\r\nLibraryName=dbexpfb.dll\r\nVendorLib=no-such-client.dll\r\n"
                                "GetDriverFunc=getSQLDriverINTERBASE\r\n");
    setRegistryValue(QStringLiteral("Driver Registry File"), windowsPath(drivers));
    run = runWindows(QStringLiteral("empcode.com"), {"--old", "A002", "--new", "A009"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("no-such-client.dll")), qPrintable(run.output));

    setRegistryValue(QStringLiteral("Driver Registry File"), QString());
    run = runWindows(QStringLiteral("empcode.com"), {"--old", "A002", "--new", "A009"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

// Two databases, one rename, committed in two phases; then a run that this build's chain driver
// left in limbo (it ends at once after both prepared), settled by the Windows --recover.
void WindowsProgramsTest::chainCommitsInTwoPhasesAndRecoverSettlesALimbo()
{
    const QStringList both{"--connection", "Vondal", "--connection", "SHOP2"};
    const Run run = runWindows(QStringLiteral("empcode.com"), QStringList(both) << "--old"
                                                                                << "A002"
                                                                                << "--new"
                                                                                << "A009");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    for (const QString &shop : kShops)
        QVERIFY2(!codes(shop).join(u'\n').contains(QStringLiteral("A002")), qPrintable(shop + u'\n' + run.output));
    QVERIFY(limbo().isEmpty());

    QStringList before;
    for (const QString &shop : kShops)
        before << codes(shop);
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"),
                 QStringList{"A001", "A007", "run-w", "--die-after-prepare"} + kShops);
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(limbo().size(), 2);

    const Run recover = runWindows(QStringLiteral("empcode.com"), QStringList(both) << "--recover");
    QVERIFY2(recover.exitCode == 0, qPrintable(recover.output));
    QVERIFY(limbo().isEmpty());
    // Prepared everywhere and committed nowhere: no database holds evidence of a commit, so the
    // recovery rolls both back.
    QStringList after;
    for (const QString &shop : kShops)
        after << codes(shop);
    QCOMPARE(after, before);
}

// Ctrl+C (Wine hands SIGINT to the console's handlers as Windows does Ctrl+C) while the rename
// waits for a row another transaction holds: the run ends at once as stopped, with nothing changed
// and nothing in limbo.
void WindowsProgramsTest::ctrlCRollsTheRunBack()
{
    const QStringList before = codes();
    Channels holder;
    auto held = std::make_unique<db::TransactionScope>(holder.connection);
    holder.statements.execute(QStringLiteral("UPDATE STOCK SET ITEM = 11 WHERE ITEM = 10"));

    QProcess program;
    startWindows(program, QStringLiteral("empcode.com"), {"--old", "A002", "--new", "A009"});
    QVERIFY(program.waitForStarted());
    // The server tells when the program's statement waits for the held row.
    Channels monitor;
    const bool waits =
        fixture::waitUntilAStatementWaitsOnARow(monitor, std::chrono::seconds(60), QStringLiteral("empcode.com"));
    QVERIFY2(program.state() == QProcess::Running, qPrintable(program.readAll()));
    QVERIFY2(waits, "the program never waited for the held row");
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    const Run stopped = finish(program, 30000);
    QVERIFY2(stopped.exitCode == 130, qPrintable(QStringLiteral("%1: %2").arg(stopped.exitCode).arg(stopped.output)));
    held.reset();
    QCOMPARE(codes(), before);
    QVERIFY(limbo().isEmpty());
}

// The installed window, on this test's X display: the old code typed, its employee's name shows.
// The screenshot is read by OCR, not compared by pixels.
void WindowsProgramsTest::windowShowsTheNameOfAnOldCode()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("no X display to show the window on (scripts/windows/test starts one)");
    QProcess window;
    startWindows(window, QStringLiteral("EmpCode.exe"), {});
    QVERIFY(window.waitForStarted());
    // A tool's standard output; what it says on standard error (tesseract's notes) is left out.
    auto tool = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(120000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    // --sync: xdotool waits until such a window is mapped.
    const QString id = tool(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "員工代號更新"})
                           .section(u'\n', 0, 0);
    QVERIFY2(!id.isEmpty(), "the window did not show");
    // Typed as the keyboard would (Wine takes no keys sent to a window by name); the old code's
    // field has the focus when the window opens.
    tool(QStringLiteral("xdotool"), {"windowactivate", "--sync", id});
    tool(QStringLiteral("xdotool"), {"type", "--delay", "50", "A001"});
    tool(QStringLiteral("xdotool"), {"key", "Tab"});
    const QString shot = ws_->path(QStringLiteral("window.png"));
    QString read;
    QElapsedTimer clock;
    clock.start();
    // Each look at another scale: OCR that misreads a character at one scale (大 as 入, seen) reads
    // it again wrong from the same picture.
    const QStringList scales{"300%", "400%", "250%", "350%"};
    // The typed code must show in its field too (a face too tall for the field once drew it
    // outside): OCR reads its zeros as O or Q as often as not, and doubles them at times.
    static const QRegularExpression typedCode(QStringLiteral("A[0OQ]{2,3}1"));
    auto shows = [&] { return read.contains(QStringLiteral("陳大文")) && read.contains(typedCode); };
    for (int look = 0; !shows() && clock.elapsed() < 60000; ++look) {
        tool(QStringLiteral("import"), {"-window", id, "-resize", scales[look % scales.size()], shot});
        read = tool(QStringLiteral("tesseract"), {shot, "-", "-l", "chi_tra+eng"}).remove(u' ');
    }
    // Kept for a person to look at.
    const QString kept = QDir(qEnvironmentVariable("VONDAL_SCREENSHOTS", QDir::tempPath())).filePath("wine-window.png");
    QFile::remove(kept);
    QFile::copy(shot, kept);
    window.kill();
    window.waitForFinished(10000);
    QVERIFY2(read.contains(QStringLiteral("陳大文")), qPrintable(read));
    QVERIFY2(read.contains(typedCode), qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("員工代號更新")), qPrintable(read));
}

// make-demo-db.exe makes the demo shop on the server, as the login Firebird's variables name, and a
// connections file the programs then use.
void WindowsProgramsTest::demoMakerMakesADatabaseOnTheServer()
{
    const QString database = server_.url(ws_->path(QStringLiteral("demo.fdb")));
    const QString connections = ws_->path(QStringLiteral("demo.ini"));
    QProcess maker;
    QProcessEnvironment environment = programEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), fixture::FirebirdServer::userName());
    environment.insert(QStringLiteral("ISC_PASSWORD"), fixture::FirebirdServer::password());
    maker.setProcessEnvironment(environment);
    maker.setProcessChannelMode(QProcess::MergedChannels);
    maker.start(QStringLiteral("wine"),
                {QDir(installed()).filePath(QStringLiteral("make-demo-db.exe")), database, windowsPath(connections)});
    const Run made = finish(maker);
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));

    // Made again, the server's database is kept: it says the file exists.
    maker.start(QStringLiteral("wine"), {QDir(installed()).filePath(QStringLiteral("make-demo-db.exe")), "--replace",
                                         database, windowsPath(ws_->path(QStringLiteral("again.ini")))});
    const Run again = finish(maker);
    QVERIFY2(again.exitCode == 1, qPrintable(again.output));

    setRegistryValue(QStringLiteral("Connection Registry File"), windowsPath(connections));
    const Run dry = runWindows(QStringLiteral("empcode.com"), {"--old", "A002", "--new", "A009", "--dry-run"});
    QVERIFY2(dry.exitCode == 0, qPrintable(dry.output));
    QVERIFY2(dry.output.split(u'\n').contains(QStringLiteral("EMPLOYEE_ID\tEMPLOYEE\t1")), qPrintable(dry.output));
}

// Without the installed programs the test says why and is counted as skipped, never as passed.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (installed().isEmpty()) {
        std::fprintf(stderr, "SKIP: the Windows programs are not installed here (scripts/windows/test installs "
                             "them and runs this)\n");
        return 77;
    }
    WindowsProgramsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "windows_programs_test.moc"
