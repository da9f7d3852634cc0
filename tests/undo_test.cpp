// Taking a rename back with --undo, as the real program: a single rename, a batch and a chain of
// two databases each come back row for row; a trigger that stamped rows is named and its stamps
// stay; rows that took the new code later are counted and moved too; the refusals change nothing;
// a stop during an undo rolls it back; a dry run's exit code is the undo's.
#include "fixture/channels.h"
#include "workspace.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <signal.h>

using namespace vondal;
using namespace vondal::testing;
using vondal::fixture::Channels;

namespace {

// SALES' trigger stamps CHG_USER with the login whenever a row's EMPLOYEE_ID changes, as a shop's
// audit trigger would; SLOW takes three seconds to rename, long enough to stop.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE SLOW (EMPLOYEE_ID VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', 'A002');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', 'A001');
INSERT INTO EMPLOYEE VALUES ('A003', '王小明', 'A003');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A001', 'A002');
INSERT INTO SALES VALUES (3, 'A002', 'A001');
INSERT INTO SALES VALUES (4, 'A003', 'A001');
INSERT INTO SLOW VALUES ('A003');
COMMIT;
)");
const QString kStamp = QStringLiteral(R"(
SET TERM ^;
CREATE TRIGGER SALES_STAMP FOR SALES BEFORE UPDATE AS
BEGIN
  IF (NEW.EMPLOYEE_ID IS DISTINCT FROM OLD.EMPLOYEE_ID) THEN NEW.CHG_USER = 'SYSDBA';
END^
SET TERM ;^
)");
const QString kSlow = QStringLiteral(R"(
SET TERM ^;
CREATE TRIGGER SLOW_RENAME FOR SLOW AFTER UPDATE AS
DECLARE STARTED TIMESTAMP;
BEGIN
  STARTED = CAST('NOW' AS TIMESTAMP);
  WHILE (DATEDIFF(MILLISECOND FROM STARTED TO CAST('NOW' AS TIMESTAMP)) < 3000) DO
    STARTED = STARTED;
END^
SET TERM ;^
)");
const QString kRows = QStringLiteral("SELECT 'E', EMPLOYEE_ID, CHG_USER FROM EMPLOYEE UNION ALL "
                                     "SELECT 'S' || SALE_NO, EMPLOYEE_ID, CHG_USER FROM SALES ORDER BY 1, 2, 3");

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void eachRunComesBackRowForRow_data();
    void eachRunComesBackRowForRow();
    void stampsStayAndTheTriggerIsNamed();
    void laterRowsAreCountedAndMoved();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void aStopRollsTheUndoBack();

  private:
    Run run(const QStringList &arguments, const std::function<void(QProcess &)> &act = {});
    QStringList rows(const QString &section = QStringLiteral("SHOP1")) { return Channels(section).rows(kRows); }
    QString lastId() { return ws_->journal().last().value(QStringLiteral("id")).toString(); }

    std::unique_ptr<Workspace> ws_;
};

void UndoTest::init()
{
    ws_ = std::make_unique<Workspace>();
    QString file;
    for (const auto &[section, script] :
         {std::pair{QStringLiteral("SHOP1"), kShop}, std::pair{QStringLiteral("SHOP2"), kShop},
          std::pair{QStringLiteral("STAMPED"), kShop + kStamp}, std::pair{QStringLiteral("SLOWSHOP"), kShop + kSlow}}) {
        fixture::ConnectionOptions options;
        options.section = section;
        options.database = ws_->makeDatabase(script, section + QStringLiteral(".fdb"));
        file += fixture::connectionsFileText(options);
    }
    fixture::writeFile(ws_->connectionsFile(), file.toUtf8());
    fixture::pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

Run UndoTest::run(const QStringList &arguments, const std::function<void(QProcess &)> &act)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/EmpCode"), arguments);
    if (act)
        act(process);
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

void UndoTest::eachRunComesBackRowForRow_data()
{
    QTest::addColumn<QStringList>("rename");
    QTest::addColumn<QStringList>("sections"); // whose rows must come back
    QTest::newRow("a single rename") << QStringList{"--connection", "SHOP1", "--old", "A002", "--new", "A009"}
                                     << QStringList{"SHOP1"};
    QTest::newRow("a batch") << QStringList{"--connection", "SHOP1", "--batch", "pairs.txt"} << QStringList{"SHOP1"};
    QTest::newRow("a chain of two databases")
        << QStringList{"--connection", "SHOP1", "--connection", "SHOP2", "--old", "A002", "--new", "A009"}
        << QStringList{"SHOP1", "SHOP2"};
}

void UndoTest::eachRunComesBackRowForRow()
{
    QFETCH(QStringList, rename);
    QFETCH(QStringList, sections);
    fixture::writeFile(ws_->path(QStringLiteral("pairs.txt")), "A002,N002\nA003,N003\n");
    rename.replaceInStrings(QStringLiteral("pairs.txt"), ws_->path(QStringLiteral("pairs.txt")));
    QList<QStringList> before;
    for (const QString &section : sections)
        before << rows(section);
    const Run renamed = run(rename);
    QVERIFY2(renamed.exitCode == 0, qPrintable(renamed.out + renamed.err));
    const QString id = lastId();
    QVERIFY(rows(sections.first()) != before.first());

    const Run dry = run({"--undo", id.left(8), "--dry-run"});
    const Run undone = run({"--undo", id.left(8)});
    QVERIFY2(undone.exitCode == 0, qPrintable(undone.out + undone.err));
    QCOMPARE(dry.exitCode, undone.exitCode);
    for (qsizetype i = 0; i < sections.size(); ++i)
        QCOMPARE(rows(sections[i]), before[i]);
    const QJsonObject record = ws_->journal().last();
    QCOMPARE(record.value("undoes").toString(), id);
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("renamed"));
    // The table shows the run as taken back; taking it back again is refused.
    const Run history = run({"--history"});
    QVERIFY2(history.out.contains(QStringLiteral("已撤回")), qPrintable(history.out));
    const Run again = run({"--undo", id});
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.out.contains(QStringLiteral("已由執行")), qPrintable(again.out));
}

// After A002 -> A009 the trigger stamped SYSDBA on the two SALES rows whose EMPLOYEE_ID moved;
// the undo names it and leaves the stamps.
void UndoTest::stampsStayAndTheTriggerIsNamed()
{
    QCOMPARE(run({"--connection", "STAMPED", "--old", "A002", "--new", "A009"}).exitCode, 0);
    const QString id = lastId();
    const Run dry = run({"--undo", id, "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    const QString named = QStringLiteral("原更新在 SALES.EMPLOYEE_ID 引發了觸發程序 SALES_STAMP (before)；"
                                         "它們寫入的資料不會還原..!");
    QVERIFY2(dry.out.split(u'\n').contains(named), qPrintable(dry.out));
    const Run undone = run({"--undo", id});
    QCOMPARE(undone.exitCode, 0);
    QVERIFY2(undone.out.split(u'\n').contains(named), qPrintable(undone.out));
    const QStringList after = rows(QStringLiteral("STAMPED"));
    QVERIFY2(after.contains(QStringLiteral("S1|A002|SYSDBA")) && after.contains(QStringLiteral("S3|A002|SYSDBA")),
             qPrintable(after.join(u'\n')));
    QVERIFY(after.contains(QStringLiteral("E|A002|A001")));
}

// A till wrote a sale with the new code after the rename: the undo moves it too, and says so.
void UndoTest::laterRowsAreCountedAndMoved()
{
    QCOMPARE(run({"--connection", "SHOP1", "--old", "A002", "--new", "A009"}).exitCode, 0);
    const QString id = lastId();
    Channels(QStringLiteral("SHOP1"))
        .statements.execute(QStringLiteral("INSERT INTO SALES VALUES (5, 'A009', 'A009')"), {});
    const QString said = QStringLiteral("SALES.EMPLOYEE_ID 有 1 筆資料是原更新之後才使用新員工代號的，也一併改回..!");
    const Run dry = run({"--undo", id, "--dry-run"});
    QVERIFY2(dry.exitCode == 0 && dry.out.split(u'\n').contains(said), qPrintable(dry.out + dry.err));
    const Run undone = run({"--undo", id});
    QVERIFY2(undone.exitCode == 0 && undone.out.split(u'\n').contains(said), qPrintable(undone.out + undone.err));
    QVERIFY(rows().contains(QStringLiteral("S5|A002|A002")));
}

void UndoTest::refusalsChangeNothing_data()
{
    QTest::addColumn<QStringList>("before"); // runs made first; %ID stands for the first one's id
    QTest::addColumn<QString>("undo");       // what --undo is given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QStringList rename{"--connection", "SHOP1", "--old", "A002", "--new", "A009"};
    QTest::newRow("a later run renamed its code again")
        << QStringList{rename.join(u' '), "--connection SHOP1 --old A009 --new A010"} << "%ID" << 2
        << "又更新了 A009 -> A010，不能撤回..!";
    QTest::newRow("a run that was refused")
        << QStringList{"--connection SHOP1 --old A002 --new A001"} << "%ID" << 2 << "沒有可撤回的更新..!";
    QTest::newRow("an undo") << QStringList{rename.join(u' '), "--undo %ID"} << "%LAST" << 2
                             << "是一次撤回，不能再撤回；請改為再更新一次..!";
    QTest::newRow("a run that rolled back")
        << QStringList{"RECORD {\"time\":\"2026-12-05T08:00:00.000+08:00\",\"user\":\"ann\",\"database\":\"x\","
                       "\"connection\":\"SHOP1\",\"id\":\"b0000000-0000-0000-0000-000000000001\",\"pairs\":[{\"old\":"
                       "\"A002\",\"new\":\"A009\"}],\"outcome\":\"rolled back\",\"changes\":[],\"durationMs\":5}"}
        << "b0000000" << 2 << "沒有可撤回的更新..!";
    QTest::newRow("an id the journal does not have") << QStringList{rename.join(u' ')} << "abcdef01" << 64 << "";
    QTest::newRow("a beginning two runs share")
        << QStringList{"RECORD {\"time\":\"2026-12-05T08:00:00.000+08:00\",\"user\":\"ann\",\"database\":\"x\","
                       "\"connection\":\"SHOP1\",\"id\":\"c1000000-0000-0000-0000-000000000001\",\"pairs\":[{\"old\":"
                       "\"A002\",\"new\":\"A009\"}],\"outcome\":\"renamed\",\"changes\":[],\"durationMs\":5}",
                       "RECORD {\"time\":\"2026-12-05T08:00:00.000+08:00\",\"user\":\"ann\",\"database\":\"x\","
                       "\"connection\":\"SHOP1\",\"id\":\"c1100000-0000-0000-0000-000000000002\",\"pairs\":[{\"old\":"
                       "\"A002\",\"new\":\"A009\"}],\"outcome\":\"renamed\",\"changes\":[],\"durationMs\":5}"}
        << "c1" << 64 << "c1 符合 2 次執行";
    QTest::newRow("a member out of reach")
        << QStringList{"--connection SHOP1 --connection SHOP2 --old A002 --new A009", "GONE SHOP2"} << "%ID" << 1 << "";
}

void UndoTest::refusalsChangeNothing()
{
    QFETCH(QStringList, before);
    QFETCH(QString, undo);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QString first;
    for (const QString &line : before) {
        if (line.startsWith(QStringLiteral("RECORD "))) {
            QFile journal(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")));
            QVERIFY(QDir().mkpath(ws_->path(QStringLiteral("state/EmpCode"))) && journal.open(QIODevice::Append));
            journal.write(line.mid(7).toUtf8() + '\n');
            continue;
        }
        if (line.startsWith(QStringLiteral("GONE "))) {
            const QString section = line.mid(5);
            QVERIFY(QFile::rename(ws_->path(section + QStringLiteral(".fdb")),
                                  ws_->path(section + QStringLiteral(".gone"))));
            continue;
        }
        QStringList arguments = line.split(u' ');
        arguments.replaceInStrings(QStringLiteral("%ID"), first);
        run(arguments);
        if (first.isEmpty())
            first = lastId();
    }
    undo.replace(QStringLiteral("%ID"), first).replace(QStringLiteral("%LAST"), lastId());
    const QStringList rowsBefore = rows();
    const qsizetype records = ws_->journal().size();
    const Run dry = run({"--undo", undo, "--dry-run"});
    const Run refused = run({"--undo", undo});
    QVERIFY2(refused.exitCode == exitCode, qPrintable(refused.out + refused.err));
    QCOMPARE(dry.exitCode, exitCode);
    if (!said.isEmpty())
        QVERIFY2((refused.out + refused.err).contains(said), qPrintable(refused.out + refused.err));
    QCOMPARE(rows(), rowsBefore);
    // Nothing was attempted on a database, or only what a run that changed nothing records.
    for (const QJsonObject &record : ws_->journal().mid(records))
        QVERIFY(record.value("outcome").toString() != QStringLiteral("renamed"));
}

// The undo's SLOW table takes three seconds: SIGTERM in the middle rolls it back, and the rename
// stands.
void UndoTest::aStopRollsTheUndoBack()
{
    QCOMPARE(run({"--connection", "SLOWSHOP", "--old", "A003", "--new", "A009"}).exitCode, 0);
    const QString id = lastId();
    const QStringList renamed = rows(QStringLiteral("SLOWSHOP"));
    const Run stopped = run({"--undo", id}, [](QProcess &process) {
        process.setReadChannel(QProcess::StandardError);
        QByteArray progress;
        while (!progress.contains("SLOW") && process.waitForReadyRead(20000))
            progress += process.readAllStandardError();
        QTest::qWait(500);
        if (process.state() == QProcess::Running && process.processId() > 0)
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    });
    QCOMPARE(stopped.exitCode, 143);
    QCOMPARE(rows(QStringLiteral("SLOWSHOP")), renamed);
    const QJsonObject record = ws_->journal().last();
    QCOMPARE(record.value("undoes").toString(), id);
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("rolled back"));
}

QTEST_GUILESS_MAIN(UndoTest)
#include "undo_test.moc"
