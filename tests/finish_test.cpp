// Finishing a run with --finish, as the real program: rows that others wrote with the run's old code
// after it are moved to its new code, the new code's own rows are no merge, the journal names the
// run finished and --history shows it; the refusals change nothing; a dry run's exit code is the
// finish's. A chain's run is finished over its chain, each database checked and moved in one
// transaction.
#include "fixture/channels.h"
#include "program_run.h"
#include "workspace.h"

#include <QJsonObject>
#include <QTest>

using namespace vondal;
using namespace vondal::testing;
using vondal::fixture::Channels;

namespace {

const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', 'A002');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', 'A001');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A001', 'A002');
COMMIT;
)");
const QString kRows = QStringLiteral("SELECT 'E', EMPLOYEE_ID, CHG_USER FROM EMPLOYEE UNION ALL "
                                     "SELECT 'S' || SALE_NO, EMPLOYEE_ID, CHG_USER FROM SALES ORDER BY 1, 2, 3");
const QStringList kRename{"--connection", "SHOP1", "--old", "A002", "--new", "A009"};

} // namespace

class FinishTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void theRowsLeftBehindAreMoved_data();
    void theRowsLeftBehindAreMoved();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();

  private:
    QStringList rows(const QString &section = QStringLiteral("SHOP1")) { return Channels(section).rows(kRows); }
    void execute(const QString &sql, const QString &section = QStringLiteral("SHOP1"))
    {
        Channels(section).statements.execute(sql);
    }
    // "SQL [SECTION:]statement" runs the statement (in SHOP1 unless named), anything else is the
    // program's options, %ID the renamed run's id.
    void take(const QStringList &steps, const QString &renamed);
    QString lastId() { return ws_->journal().last().value(QStringLiteral("id")).toString(); }

    std::unique_ptr<Workspace> ws_;
};

void FinishTest::init()
{
    ws_ = std::make_unique<Workspace>();
    QString file;
    for (const QString &section : {QStringLiteral("SHOP1"), QStringLiteral("SHOP2")}) {
        fixture::ConnectionOptions options;
        options.section = section;
        options.database = ws_->makeDatabase(kShop, section + QStringLiteral(".fdb"));
        file += fixture::connectionsFileText(options);
    }
    fixture::writeFile(ws_->connectionsFile(), file.toUtf8());
    fixture::pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

void FinishTest::take(const QStringList &steps, const QString &renamed)
{
    for (const QString &step : steps) {
        if (step.startsWith(QStringLiteral("SQL "))) {
            const qsizetype colon = step.indexOf(u':');
            const bool named = colon > 0 && colon < step.indexOf(u' ', 4);
            execute(named ? step.mid(colon + 1) : step.mid(4),
                    named ? step.mid(4, colon - 4) : QStringLiteral("SHOP1"));
            continue;
        }
        QStringList arguments = step.split(u' ');
        arguments.replaceInStrings(QStringLiteral("%ID"), renamed);
        QCOMPARE(runEmpCode(arguments).exitCode, 0);
    }
}

void FinishTest::theRowsLeftBehindAreMoved_data()
{
    QTest::addColumn<bool>("chain"); // the run went over SHOP1 and SHOP2, whose EMPLOYEE lacks A002
    QTest::newRow("a run in one database") << false;
    QTest::newRow("a chain's run") << true;
}

void FinishTest::theRowsLeftBehindAreMoved()
{
    QFETCH(bool, chain);
    QStringList rename = kRename;
    if (chain) {
        // The employee never worked at SHOP2: its EMPLOYEE holds neither code, before or after.
        execute(QStringLiteral("DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A002'"), QStringLiteral("SHOP2"));
        rename << QStringLiteral("--connection") << QStringLiteral("SHOP2");
    }
    const ProgramRun ran = runEmpCode(rename);
    QVERIFY2(ran.exitCode == 0, qPrintable(ran.output));
    const QString renamed = lastId();
    const QStringList sections = chain ? QStringList{"SHOP1", "SHOP2"} : QStringList{"SHOP1"};
    // A till's sales, written with the old code after the run.
    for (const QString &section : sections) {
        execute(QStringLiteral("INSERT INTO SALES VALUES (9, 'A002', 'A002')"), section);
        execute(QStringLiteral("INSERT INTO SALES VALUES (10, 'A001', 'A002')"), section);
    }

    const ProgramRun dry = runEmpCode({"--finish", renamed.left(8), "--dry-run"});
    QVERIFY2(dry.exitCode == 0, qPrintable(dry.output));
    // Each database's counts under its name: one EMPLOYEE_ID and two CHG_USER rows.
    for (const QString &count : {QStringLiteral("SALES\t1"), QStringLiteral("SALES\t2")})
        QVERIFY2(dry.output.count(count) == sections.size(), qPrintable(dry.output));
    for (const QString &section : sections)
        QVERIFY2(!chain || dry.output.contains(QLatin1Char('[') + section + QLatin1Char(']')), qPrintable(dry.output));
    const ProgramRun finished = runEmpCode({"--finish", renamed.left(8)});
    QVERIFY2(finished.exitCode == 0, qPrintable(finished.output));
    QCOMPARE(rows(), (QStringList{"E|A001|A009", "E|A009|A001", "S1|A009|A009", "S10|A001|A009", "S2|A001|A009",
                                  "S9|A009|A009"}));
    if (chain)
        QCOMPARE(rows(QStringLiteral("SHOP2")),
                 (QStringList{"E|A001|A009", "S1|A009|A009", "S10|A001|A009", "S2|A001|A009", "S9|A009|A009"}));
    const QJsonObject record = ws_->journal().last();
    QCOMPARE(record.value(QStringLiteral("finishes")).toString(), renamed);
    QCOMPARE(record.value(QStringLiteral("outcome")).toString(), QStringLiteral("renamed"));
    // The new code's own rows were no merge.
    QVERIFY(!record.contains(QStringLiteral("merged")));
    const ProgramRun history = runEmpCode({"--history", lastId().left(8)});
    QVERIFY2(history.output.contains(QStringLiteral("完成：") + renamed), qPrintable(history.output));
    // Finishing again finds nothing left, and is no refusal.
    QCOMPARE(runEmpCode({"--finish", renamed.left(8)}).exitCode, 0);
}

void FinishTest::refusalsChangeNothing_data()
{
    QTest::addColumn<bool>("chain");        // the run went over SHOP1 and SHOP2
    QTest::addColumn<QStringList>("after"); // what follows the rename A002 -> A009: SQL or options
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("the old code is an employee's again")
        << false << QStringList{"SQL INSERT INTO EMPLOYEE VALUES ('A002', '新人', NULL)"} << 2 << "又是一位員工的代號";
    QTest::newRow("the new code is nobody's")
        << false << QStringList{"SQL DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A009'"} << 2 << "已不屬於任何員工";
    QTest::newRow("a later run renamed its code") << false << QStringList{"--connection SHOP1 --old A009 --new A010"}
                                                  << 2 << "又更新了 A009 -> A010，不能完成..!";
    QTest::newRow("the run was taken back") << false << QStringList{"--undo %ID"} << 2 << "撤回，不能完成..!";
    QTest::newRow("a chain: the old code an employee's again in one database")
        << true << QStringList{"SQL SHOP2:INSERT INTO EMPLOYEE VALUES ('A002', '新人', NULL)"} << 2
        << "SHOP2: 原員工代號 A002 又是一位員工的代號";
    QTest::newRow("a chain: the new code nobody's in any database")
        << true
        << QStringList{"SQL SHOP1:DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A009'",
                       "SQL SHOP2:DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A009'"}
        << 2 << "新員工代號 A009 已不屬於任何資料庫中的員工";
    QTest::newRow("a chain: a later run renamed its code in one database")
        << true << QStringList{"--connection SHOP2 --old A009 --new A010"} << 2 << "又更新了 A009 -> A010，不能完成..!";
}

void FinishTest::refusalsChangeNothing()
{
    QFETCH(bool, chain);
    QFETCH(QStringList, after);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QStringList rename = kRename;
    if (chain)
        rename << QStringLiteral("--connection") << QStringLiteral("SHOP2");
    QCOMPARE(runEmpCode(rename).exitCode, 0);
    const QString renamed = lastId();
    take(after, renamed);
    const QStringList sections = chain ? QStringList{"SHOP1", "SHOP2"} : QStringList{"SHOP1"};
    QStringList before;
    for (const QString &section : sections) {
        execute(QStringLiteral("INSERT INTO SALES VALUES (9, 'A002', 'A002')"), section);
        before += rows(section);
    }
    const qsizetype records = ws_->journal().size();
    const ProgramRun dry = runEmpCode({"--finish", renamed, "--dry-run"});
    const ProgramRun refused = runEmpCode({"--finish", renamed});
    QVERIFY2(refused.exitCode == exitCode, qPrintable(refused.output));
    QCOMPARE(dry.exitCode, exitCode);
    QVERIFY2(refused.output.contains(said), qPrintable(refused.output));
    QStringList now;
    for (const QString &section : sections)
        now += rows(section);
    QCOMPARE(now, before);
    for (const QJsonObject &record : ws_->journal().mid(records))
        QVERIFY2(record.value(QStringLiteral("outcome")).toString() != QStringLiteral("renamed"),
                 qPrintable(record.value(QStringLiteral("detail")).toString()));
}

QTEST_GUILESS_MAIN(FinishTest)
#include "finish_test.moc"
