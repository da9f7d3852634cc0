// Taking a rename back with --undo, as the real program: a single rename, a batch, a chain of two
// databases and a rename that a key's cascade carried on each come back row for row; a trigger
// that stamped rows is named and its stamps stay; rows that took the new code later are a merge
// that only --merge allows; a run taken back no longer holds back the runs before it; the
// refusals (a run that merged, a damaged record among them) change nothing; a stop during an undo
// rolls it back; a dry run's exit code is the undo's.
#include "fixture/channels.h"
#include "fixture/slow_trigger.h"
#include "program_run.h"
#include "workspace.h"

#include <QDir>
#include <QJsonArray>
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
const QString kSlow = fixture::slowUpdateTrigger(QStringLiteral("SLOW_RENAME"), QStringLiteral("SLOW"), 3000);
// EMPLOYEE.CHG_USER refers to EMPLOYEE with ON UPDATE CASCADE: renaming an employee carries the
// code on to the rows that name it, and so does taking the rename back.
const QString kCascade = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40),
  CHG_USER VARCHAR(10) REFERENCES EMPLOYEE (EMPLOYEE_ID) ON UPDATE CASCADE);
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', NULL);
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', NULL);
INSERT INTO EMPLOYEE VALUES ('A003', '王小明', NULL);
UPDATE EMPLOYEE SET CHG_USER = 'A002' WHERE EMPLOYEE_ID IN ('A001', 'A003');
UPDATE EMPLOYEE SET CHG_USER = 'A001' WHERE EMPLOYEE_ID = 'A002';
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A001', 'A002');
COMMIT;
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
    void laterRowsAreAMergeOnlyAskedFor_data();
    void laterRowsAreAMergeOnlyAskedFor();
    void aRunTakenBackHoldsNothingBack();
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
          std::pair{QStringLiteral("STAMPED"), kShop + kStamp}, std::pair{QStringLiteral("SLOWSHOP"), kShop + kSlow},
          std::pair{QStringLiteral("CASCADE"), kCascade}}) {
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
    const ProgramRun run = runEmpCode(arguments, {Language::Chinese, 60000, act});
    return {run.exitCode, run.out, run.err};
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
    QTest::newRow("a rename a key's cascade carried on")
        << QStringList{"--connection", "CASCADE", "--old", "A002", "--new", "A009"} << QStringList{"CASCADE"};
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
    QVERIFY2(!(dry.out + undone.out).contains(QStringLiteral("之後才使用")), qPrintable(dry.out + undone.out));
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

void UndoTest::laterRowsAreAMergeOnlyAskedFor_data()
{
    QTest::addColumn<QStringList>("since"); // statements after the rename
    QTest::addColumn<QString>("table");     // where the rows beyond the run's are
    QTest::newRow("a sale written since") << QStringList{"INSERT INTO SALES VALUES (5, 'A009', 'A009')"} << "SALES";
    // The pass's total is what the run gave the code: the tables are compared one by one.
    QTest::newRow("a row gone from one table, another come to the next")
        << QStringList{"DELETE FROM SALES WHERE SALE_NO = 1", "INSERT INTO SLOW VALUES ('A009')"} << "SLOW";
}

// Rows that took the new code after the rename: moved back, they would read as A002's, so the undo
// and its dry run refuse them unless --merge says so; then they move, and are journaled as merged.
void UndoTest::laterRowsAreAMergeOnlyAskedFor()
{
    QFETCH(QStringList, since);
    QFETCH(QString, table);
    QCOMPARE(run({"--connection", "SHOP1", "--old", "A002", "--new", "A009"}).exitCode, 0);
    const QString id = lastId();
    for (const QString &statement : since)
        Channels(QStringLiteral("SHOP1")).statements.execute(statement, {});
    const QStringList before = rows();
    const QString said =
        QStringLiteral("%1.EMPLOYEE_ID 有 1 筆資料是原更新之後才使用 A009 的，撤回會把它們也改成 A002..!").arg(table);
    for (const QStringList &undo : {QStringList{"--undo", id, "--dry-run"}, QStringList{"--undo", id}}) {
        const Run refused = run(undo);
        QVERIFY2(refused.exitCode == 2 && refused.out.contains(said), qPrintable(refused.out + refused.err));
        QCOMPARE(rows(), before);
    }
    const Run dry = run({"--undo", id, "--dry-run", "--merge"});
    QVERIFY2(dry.exitCode == 0 && dry.out.contains(said), qPrintable(dry.out + dry.err));
    const Run undone = run({"--undo", id, "--merge"});
    QVERIFY2(undone.exitCode == 0 && undone.out.contains(said), qPrintable(undone.out + undone.err));
    const QStringList after =
        rows() + Channels(QStringLiteral("SHOP1")).rows(QStringLiteral("SELECT EMPLOYEE_ID FROM SLOW"));
    QVERIFY2(!after.join(u' ').contains(QStringLiteral("A009")), qPrintable(after.join(u' ')));
    const QJsonObject record = ws_->journal().last();
    QCOMPARE(record.value("undoes").toString(), id);
    const QJsonObject merged = record.value("merged").toArray().first().toObject();
    QCOMPARE(merged.value("table").toString(), table);
    QCOMPARE(merged.value("rows").toInt(), 1);
}

// A002 -> B002, then B002 -> C002, taken back: the first run can be taken back again.
void UndoTest::aRunTakenBackHoldsNothingBack()
{
    const QStringList before = rows();
    QCOMPARE(run({"--connection", "SHOP1", "--old", "A002", "--new", "B002"}).exitCode, 0);
    const QString first = lastId();
    QCOMPARE(run({"--connection", "SHOP1", "--old", "B002", "--new", "C002"}).exitCode, 0);
    const QString second = lastId();
    QCOMPARE(run({"--undo", second}).exitCode, 0);
    const Run dry = run({"--undo", first, "--dry-run"});
    const Run undone = run({"--undo", first});
    QVERIFY2(undone.exitCode == 0, qPrintable(undone.out + undone.err));
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(rows(), before);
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
    QTest::newRow("a run that merged") << QStringList{"SQL INSERT INTO SALES VALUES (5, 'A009', 'A009')",
                                                      "--connection SHOP1 --old A002 --new A009 --merge"}
                                       << "%ID" << 2 << "SALES.EMPLOYEE_ID 有 1 筆原本使用 A009 的資料併入了 A002";
    for (const char *pairs : {"[]", "\"x\"", "[{\"old\":\"A002\"}]"})
        QTest::addRow("a renamed record whose pairs are %s", pairs)
            << QStringList{QStringLiteral("RECORD {\"time\":\"2026-12-05T08:00:00.000+08:00\",\"user\":\"ann\","
                                          "\"database\":\"x\",\"connection\":\"SHOP1\","
                                          "\"id\":\"d0000000-0000-0000-0000-000000000001\",\"pairs\":%1,"
                                          "\"outcome\":\"renamed\",\"changes\":[],\"durationMs\":5}")
                               .arg(QLatin1String(pairs))}
            << "d0000000" << 64 << "第 1 行不是完整的紀錄，略過..!";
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
        if (line.startsWith(QStringLiteral("SQL "))) {
            Channels(QStringLiteral("SHOP1")).statements.execute(line.mid(4), {});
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
        // The table is said as begun when the database reaches it.
        while (!progress.contains("SLOW") && process.waitForReadyRead(20000))
            progress += process.readAllStandardError();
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
