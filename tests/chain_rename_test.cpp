// A rename over three shops' databases, embedded in one process: one outcome in all of them,
// whatever happens, and the recovery of a run that ended between the two phases of its commit.
#include "db/db_error.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "presented_end.h"
#include "program_run.h"
#include "rename/chain/chain_recovery.h"
#include "rename/journal/journal.h"
#include "rename/journal/recorded_rename.h"
#include "workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <deque>
#include <memory>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// SHOP1 and SHOP2 employ A002; SHOP3 does not, but its history still names A002, and a trigger
// on its STOCK refuses the code X999. SHOP2 employs A001.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE STOCK (ITEM INTEGER, CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A003', 'A002');
INSERT INTO STOCK VALUES (10, 'A002');
)");
const QStringList kNames{"SHOP1", "SHOP2", "SHOP3"};
const QStringList kEmployees{"INSERT INTO EMPLOYEE VALUES ('A002', '林美惠');",
                             "INSERT INTO EMPLOYEE VALUES ('A002', '林美惠'); "
                             "INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');",
                             "INSERT INTO EMPLOYEE VALUES ('A003', '王小明'); "
                             "CREATE EXCEPTION NO_X999 'X999 is not a code'; COMMIT; SET TERM ^ ; "
                             "CREATE TRIGGER STOCK_NO_X999 FOR STOCK BEFORE UPDATE AS BEGIN "
                             "IF (NEW.CHG_USER = 'X999') THEN EXCEPTION NO_X999; END^ SET TERM ; ^"};

const QString kCodes = QStringLiteral("SELECT 'E', EMPLOYEE_ID, '' FROM EMPLOYEE UNION ALL "
                                      "SELECT 'S', EMPLOYEE_ID, CHG_USER FROM SALES UNION ALL "
                                      "SELECT 'T', '', CHG_USER FROM STOCK ORDER BY 1, 2, 3");

} // namespace

class ChainRenameTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void renamesEveryDatabaseInOneTransaction();
    void newCodeInUseInOneRefusesAll();
    void failureInTheLastRollsBackAll();
    void recoverAfterACrash_data();
    void recoverAfterACrash();
    void recoverWithNothingToDo();
    void eachDatabaseKeepsItsOwnLockWaiting();
    void commandLine();
    void commandLineKeepsThePromise_data();
    void commandLineKeepsThePromise();
    void recoveryDecidesOnEvidence_data();
    void recoveryDecidesOnEvidence();
    void recoverWithoutAnySection_data();
    void recoverWithoutAnySection();
    void limboIsNamedInEveryMode_data();
    void limboIsNamedInEveryMode();
    void checkCountsRunsInLimbo();

  private:
    // That section does not wait for locks; extra sections are appended as they are.
    void writeConnections(const QString &noWait = QString(), const QString &extra = QString());
    // The real program, without a display, under a deadline; -1 when it had to be killed.
    int empCode(const QStringList &arguments, QString *output);
    QList<rename::ChainMember> members();
    QStringList codes(); // every database's codes, each line prefixed by its database
    QStringList limbo();
    QString runDriver(const QStringList &arguments, int *exitCode);

    std::unique_ptr<Workspace> ws_;
    std::deque<Channels> channels_;
    QStringList before_;
};

void ChainRenameTest::init()
{
    ws_ = std::make_unique<Workspace>();
    for (qsizetype i = 0; i < kNames.size(); ++i)
        ws_->makeDatabase(kShop + kEmployees[i], kNames[i] + QStringLiteral(".fdb"));
    writeConnections();
    before_ = codes();
}

void ChainRenameTest::writeConnections(const QString &noWait, const QString &extra)
{
    QString file;
    for (const QString &name : kNames) {
        ConnectionOptions options;
        options.section = name;
        options.isolation = QStringLiteral("RepeatableRead");
        options.waitOnLocks = name != noWait;
        options.database = ws_->path(name + QStringLiteral(".fdb"));
        file += connectionsFileText(options);
    }
    writeFile(ws_->connectionsFile(), (file + extra).toUtf8());
    pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

void ChainRenameTest::cleanup()
{
    channels_.clear();
}

QList<rename::ChainMember> ChainRenameTest::members()
{
    channels_.clear();
    QList<rename::ChainMember> result;
    for (const QString &name : kNames)
        result.append({name, &channels_.emplace_back(name)});
    return result;
}

QStringList ChainRenameTest::codes()
{
    QStringList all;
    for (const QString &name : kNames)
        for (const QString &row : Channels(name).rows(kCodes))
            all << name + u'|' + row;
    return all;
}

QStringList ChainRenameTest::limbo()
{
    QStringList all;
    for (const QString &name : kNames)
        for (std::int64_t id : Channels(name).connection.limboTransactions())
            all << QStringLiteral("%1:%2").arg(name).arg(id);
    return all;
}

QString ChainRenameTest::runDriver(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chain_driver"), arguments + kNames);
    if (!process.waitForFinished(60000))
        process.kill();
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

void ChainRenameTest::renamesEveryDatabaseInOneTransaction()
{
    QList<rename::ChainMember> chain = members();
    const QList<rename::CodePair> pairs{{1, "A002", "A009"}};
    QCOMPARE(rename::checkChain(chain, pairs).size(), 0);
    RecordingForm form;
    (void)presented(form, rename::runChainRename(chain, pairs, QStringLiteral("run-1"), form));
    QCOMPARE(form.messages, QStringList{"Information: 處理完成..!"});
    QStringList expected = before_;
    expected.replaceInStrings(QStringLiteral("A002"), QStringLiteral("A009"));
    std::sort(expected.begin(), expected.end());
    QStringList after = codes();
    std::sort(after.begin(), after.end());
    QCOMPARE(after, expected);
    QVERIFY(limbo().isEmpty());
    // A committed run leaves no record of itself in any database.
    for (const QString &name : kNames)
        QCOMPARE(Channels(name).rows(QStringLiteral("SELECT RDB$TRANSACTION_STATE FROM RDB$TRANSACTIONS")),
                 QStringList());
}

void ChainRenameTest::newCodeInUseInOneRefusesAll()
{
    QList<rename::ChainMember> chain = members();
    const QList<rename::ChainProblem> problems = rename::checkChain(chain, {{1, "A002", "A001"}, {2, "Z999", "Z001"}});
    QCOMPARE(problems.size(), 2);
    QCOMPARE(problems[0].database, QStringLiteral("SHOP2"));
    QCOMPARE(problems[0].text, QStringLiteral("新員工代號 A001 已存在於目前資料中..!"));
    QCOMPARE(problems[1].text, QStringLiteral("原員工代號 Z999 不存在任何資料庫中..!"));
    QCOMPARE(codes(), before_);

    // Refused again inside its transaction, for problems in two databases and one of the whole
    // chain: one warning says them all, and the journal keeps them all.
    RecordingForm form;
    const rename::RunEnd end = rename::runRecordedChainRename(chain, {{1, "A002", "A001"}, {2, "Z999", "A003"}}, form);
    if (end.outcome != rename::Outcome::Refused || end.problems.isEmpty())
        QFAIL("the run was not refused");
    (void)presented(form, end);
    const QStringList both{"SHOP2: 新員工代號 A001 已存在於目前資料中..!",
                           "SHOP3: 新員工代號 A003 已存在於目前資料中..!", "原員工代號 Z999 不存在任何資料庫中..!"};
    QCOMPARE(form.messages, QStringList{"Warning: " + both.join(u'\n')});
    const QJsonObject record = ws_->journal().last();
    QCOMPARE(record.value("outcome").toString(), QStringLiteral("refused"));
    QCOMPARE(record.value("detail").toString(), both.join(u'\n'));
    QCOMPARE(codes(), before_);
}

void ChainRenameTest::failureInTheLastRollsBackAll()
{
    QList<rename::ChainMember> chain = members();
    RecordingForm form;
    QString error;
    error = presented(form, rename::runChainRename(chain, {{1, "A002", "X999"}}, QStringLiteral("run-2"), form));
    QVERIFY2(error.startsWith(QStringLiteral("SHOP3: ")), qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("所有更新已復原，資料未變更..!")), qPrintable(error));
    QCOMPARE(codes(), before_);
    QVERIFY(limbo().isEmpty());
}

void ChainRenameTest::recoverAfterACrash_data()
{
    // The coordinator dies once every database has prepared. Then either nothing is committed
    // anywhere, or an earlier recovery committed SHOP1 and stopped there.
    QTest::addColumn<bool>("firstCommitted");
    QTest::newRow("after every prepare, before any commit") << false;
    QTest::newRow("a recovery stopped after the first database") << true;
}

void ChainRenameTest::recoverAfterACrash()
{
    QFETCH(bool, firstCommitted);
    int exitCode = 0;
    const QString output = runDriver({"A002", "A009", "run-3", "--die-after-prepare"}, &exitCode);
    QVERIFY2(exitCode == 9 && output.contains(QStringLiteral("prepared")), qPrintable(output));
    QCOMPARE(limbo().size(), 3);
    if (firstCommitted) {
        Channels shop1(QStringLiteral("SHOP1"));
        shop1.connection.resolveLimbo(shop1.connection.limboTransactions().front(), true);
    }

    // A new run refuses to start while the old one is in limbo.
    QList<rename::ChainMember> chain = members();
    const QList<rename::ChainProblem> problems = rename::checkChain(chain, {{1, "A003", "A010"}});
    QCOMPARE(problems.size(), firstCommitted ? 2 : 3);
    QVERIFY2(problems.first().text.contains(QStringLiteral("--recover")), qPrintable(problems.first().text));

    const QList<rename::RecoveryStep> steps = rename::recoverChain(chain);
    QCOMPARE(steps.size(), firstCommitted ? 2 : 3);
    for (const rename::RecoveryStep &step : steps) {
        QCOMPARE(step.action,
                 firstCommitted ? rename::RecoveryStep::Action::Committed : rename::RecoveryStep::Action::RolledBack);
        QVERIFY2(
            step.description.startsWith("EmpCode run run-3 over SHOP1,SHOP2,SHOP3 witness SHOP1 old A002 new A009"),
            step.description.constData());
    }
    channels_.clear();
    QVERIFY(limbo().isEmpty());
    QStringList expected = before_;
    if (firstCommitted)
        expected.replaceInStrings(QStringLiteral("A002"), QStringLiteral("A009"));
    std::sort(expected.begin(), expected.end());
    QStringList after = codes();
    std::sort(after.begin(), after.end());
    QCOMPARE(after, expected);
}

void ChainRenameTest::recoverWithNothingToDo()
{
    QList<rename::ChainMember> chain = members();
    QVERIFY(rename::recoverChain(chain).isEmpty());
    QCOMPARE(codes(), before_);
}

void ChainRenameTest::eachDatabaseKeepsItsOwnLockWaiting()
{
    // SHOP2 does not wait for locks: a row that another transaction holds there stops the run at
    // once (waiting, as the other sections do, would block this test until its timeout).
    writeConnections(QStringLiteral("SHOP2"));
    Channels holder(QStringLiteral("SHOP2"));
    QString error;
    {
        db::TransactionScope lock(holder.connection);
        holder.statements.execute(QStringLiteral("UPDATE SALES SET CHG_USER = CHG_USER WHERE SALE_NO = 1"), {});
        QList<rename::ChainMember> chain = members();
        RecordingForm form;
        error = presented(form, rename::runChainRename(chain, {{1, "A002", "A009"}}, QStringLiteral("run-6"), form));
        channels_.clear();
    }
    QVERIFY2(error.startsWith(QStringLiteral("SHOP2: dbExpress Error: Lock conflict")), qPrintable(error));
    QCOMPARE(codes(), before_);
    QVERIFY(limbo().isEmpty());
}

int ChainRenameTest::empCode(const QStringList &arguments, QString *output)
{
    const ProgramRun run = runEmpCode(arguments);
    *output = run.output;
    return run.exitCode;
}

// The program itself: a crashed run blocks the next until --recover has resolved it, then the
// next runs over every database with progress naming each.
void ChainRenameTest::commandLine()
{
    const QStringList chain{"--connection", "SHOP1", "--connection", "SHOP2", "--connection", "SHOP3"};
    int exitCode = 0;
    QString output = runDriver({"A002", "A009", "run-4", "--die-after-prepare"}, &exitCode);
    QCOMPARE(exitCode, 9);

    QCOMPARE(empCode(chain + QStringList{"--old", "A003", "--new", "A010"}, &output), 2);
    QVERIFY2(
        output.contains(QStringLiteral("SHOP1: 資料庫中有前次跨資料庫更新未完成的交易，請先執行 EmpCode --recover..!")),
        qPrintable(output));
    QCOMPARE(empCode({"--recover"}, &output), 0);
    QCOMPARE(output.count(QStringLiteral(" 已撤銷：見證資料庫 SHOP1 仍將它留在未決狀態，沒有資料庫提交過它..!"
                                         "（EmpCode run run-4 over SHOP1,SHOP2,SHOP3 witness SHOP1 old "
                                         "A002 new A009）")),
             3);
    QCOMPARE(codes(), before_);
    QCOMPARE(empCode({"--recover"}, &output), 0);
    QCOMPARE(output, QStringLiteral("沒有未決的交易..!\n"));

    QCOMPARE(empCode(chain + QStringList{"--old", "A002", "--new", "A009"}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("SHOP3 第 2 輪 CHG_USER 2/2 STOCK")), qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("處理完成..!")));
    QCOMPARE(codes().join(u',').count(QStringLiteral("A009")), before_.join(u',').count(QStringLiteral("A002")));

    // The journal: the refused run, the recovery of each database, then the new run prepared
    // and renamed. The history shows each run once, as it finally ended.
    QCOMPARE(empCode({"--history", "10"}, &output), 0);
    const QStringList outcomes{"已拒絕", "補救：已撤銷", "已更新"};
    QStringList lines = output.split(u'\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(lines.size(), outcomes.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].contains(outcomes[i]), qPrintable(lines[i]));
    QVERIFY2(lines[1].contains(QStringLiteral("A002 -> A009")) && lines[1].contains(QStringLiteral("run-4")),
             qPrintable(lines[1]));
    QVERIFY2(lines.last().contains(QStringLiteral("SHOP1,SHOP2,SHOP3")), qPrintable(lines.last()));
    QStringList recorded;
    for (const rename::JournalRecord &record : rename::lastJournalRecords(10))
        recorded << rename::journalWord(record.outcome);
    QCOMPARE(recorded, (QStringList{"refused", "recovered: rolled back", "recovered: rolled back",
                                    "recovered: rolled back", "prepared", "renamed"}));

    // Each change of the renamed run names its database.
    QFile journal(ws_->path(QStringLiteral("state/EmpCode/renames.jsonl")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QJsonArray changes =
        QJsonDocument::fromJson(journal.readAll().trimmed().split('\n').last()).object().value("changes").toArray();
    QSet<QString> databases;
    for (const QJsonValue change : changes)
        databases.insert(change[QStringLiteral("database")].toString());
    QCOMPARE(databases, (QSet<QString>{"SHOP1", "SHOP2", "SHOP3"}));
}

void ChainRenameTest::commandLineKeepsThePromise_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("batchFile"); // written to pairs.txt and given with --batch when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QStringList all{"--connection", "SHOP1", "--connection", "SHOP2", "--connection", "SHOP3"};
    // Each attachment would wait for the other's row locks, which only the commit releases.
    QTest::newRow("the same file under two sections")
        << QStringList{"--connection", "SHOP1", "--connection", "SHOP1B", "--old", "A002", "--new", "A019"} << QString()
        << 2 << "SHOP1B: 與 SHOP1 是同一個資料庫";
    // The connections file ignores the case of section names, so these are one section named
    // twice: most likely another shop was meant, and the chain must not quietly lose it.
    QTest::newRow("one section in two cases")
        << QStringList{"--connection", "SHOP1", "--connection", "shop1", "--connection",
                       "SHOP2",        "--old", "A002",         "--new", "A019"}
        << QString() << 64 << "--connection SHOP1 與 --connection shop1 是同一節..!";
    QTest::newRow("a code starting with #") << all + QStringList{"--old", "#A002", "--new", "A020"} << QString() << 2
                                            << "原員工代號 #A002 不存在任何資料庫中..!";
    QTest::newRow("a line break in the new code") << all + QStringList{"--old", "A002", "--new", "A009\nA003,A010"}
                                                  << QString() << 2 << "新員工代號含有控制字元..!";
    QTest::newRow("a batch of nothing but a comment")
        << all << QStringLiteral("# nothing yet\n") << 2 << "沒有要更新的代號..!";
    QTest::newRow("a batch that is not UTF-8")
        << all << QStringLiteral("A002,A009\nA003,\xff\n") << 2 << "pairs.txt:2: 不是有效的 UTF-8 文字..!";
    // Blanks that an input method leaves (full-width, no-break) are trimmed from a batch's fields.
    QTest::newRow("a batch with wide blanks") << all << QStringLiteral("\u3000A002,\u00a0A009\n") << 0 << "處理完成..!";
}

void ChainRenameTest::commandLineKeepsThePromise()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, batchFile);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    ConnectionOptions twin;
    twin.section = QStringLiteral("SHOP1B");
    twin.database = ws_->path(QStringLiteral("SHOP1.fdb"));
    writeConnections(QString(), connectionsFileText(twin));
    if (!batchFile.isEmpty()) {
        const QString path = ws_->path(QStringLiteral("pairs.txt"));
        // Latin-1 for the bytes a test means to be broken UTF-8; UTF-8 otherwise.
        writeFile(path, batchFile.contains(QChar(0xff)) ? batchFile.toLatin1() : batchFile.toUtf8());
        arguments << QStringLiteral("--batch") << path;
    }
    QString output;
    QCOMPARE(empCode(arguments, &output), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
    if (exitCode != 0)
        QCOMPARE(codes(), before_);
    else
        QVERIFY(codes().join(u',').contains(QStringLiteral("A009")) ||
                codes().join(u',').contains(QStringLiteral("A019")));
    QVERIFY(limbo().isEmpty());
}

void ChainRenameTest::recoveryDecidesOnEvidence_data()
{
    QTest::addColumn<QString>("fault");           // what happens after the crash, before --recover
    QTest::addColumn<QStringList>("recoverWith"); // --recover's further arguments
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("leftInLimbo");
    QTest::addColumn<bool>("renamed"); // the outcome in SHOP1..3 afterwards
    QTest::newRow("nothing else") << "" << QStringList() << 0 << "仍將它留在未決狀態" << 0 << false;
    // A backup taken before the run: no limbo there, and its EMPLOYEE holds the old code.
    QTest::newRow("the witness restored from a backup")
        << "restore SHOP1" << QStringList() << 0 << "見證資料庫 SHOP1 仍有 A002，沒有 A009..!" << 0 << false;
    // What gfix -commit does.
    QTest::newRow("a later member committed by hand")
        << "commit SHOP2" << QStringList() << 0 << "SHOP2 記載它已提交" << 0 << true;
    QTest::newRow("the witness out of reach") << "" << QStringList{"--connection", "SHOP2", "--connection", "shop3"}
                                              << 4 << "見證資料庫 SHOP1 不在查看的資料庫中" << 3 << false;
    QTest::newRow("an unreachable section") << "add SHOP4" << QStringList() << 1 << "SHOP4：無法查看" << 0 << false;
    // What it would resolve is still in limbo: a script must not read 0, "nothing in limbo".
    QTest::newRow("a dry run") << "" << QStringList{"--dry-run"} << 4 << "將撤銷" << 3 << false;
}

void ChainRenameTest::recoveryDecidesOnEvidence()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, recoverWith);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(int, leftInLimbo);
    QFETCH(bool, renamed);
    const QString shop1 = ws_->path(QStringLiteral("SHOP1.fdb"));
    const QString backup = ws_->path(QStringLiteral("SHOP1.backup"));
    QVERIFY(QFile::copy(shop1, backup));
    int driverExit = 0;
    const QString driverOutput = runDriver({"A002", "A009", "run-7", "--die-after-prepare"}, &driverExit);
    QVERIFY2(driverExit == 9, qPrintable(driverOutput));
    if (fault == QStringLiteral("restore SHOP1")) {
        QVERIFY(QFile::remove(shop1));
        QVERIFY(QFile::copy(backup, shop1));
    } else if (fault == QStringLiteral("commit SHOP2")) {
        Channels shop2(QStringLiteral("SHOP2"));
        shop2.connection.resolveLimbo(shop2.connection.limboTransactions().front(), true);
    } else if (fault == QStringLiteral("add SHOP4")) {
        ConnectionOptions missing;
        missing.section = QStringLiteral("SHOP4");
        missing.database = ws_->path(QStringLiteral("gone/SHOP4.fdb"));
        writeConnections(QString(), connectionsFileText(missing));
    }
    QString output;
    QCOMPARE(empCode(QStringList{"--recover"} + recoverWith, &output), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
    QCOMPARE(limbo().size(), leftInLimbo);
    if (leftInLimbo > 0)
        return;
    QStringList expected = before_;
    if (renamed)
        expected.replaceInStrings(QStringLiteral("A002"), QStringLiteral("A009"));
    std::sort(expected.begin(), expected.end());
    QStringList after = codes();
    std::sort(after.begin(), after.end());
    QCOMPARE(after, expected);
}

// With nothing configured there is nothing to look at, which is not "nothing in limbo": the
// connections file is missing, or holds no section.
void ChainRenameTest::recoverWithoutAnySection_data()
{
    QTest::addColumn<QByteArray>("file"); // the connections file's content; empty: no file
    QTest::addColumn<QString>("says");
    QTest::newRow("no connections file") << QByteArray() << "找不到連線設定檔";
    QTest::newRow("a file without sections") << QByteArray("; nothing yet\n") << "沒有可查看的資料庫";
}

void ChainRenameTest::recoverWithoutAnySection()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString path = ws_->path(QStringLiteral("none.ini"));
    if (!file.isEmpty())
        writeFile(path, file);
    pointSettingsAt(ws_->path(QStringLiteral("config")), path);
    for (const QString &mode : {QStringLiteral("--recover"), QStringLiteral("--check")}) {
        QString output;
        QCOMPARE(empCode({mode}, &output), 1);
        QVERIFY2(output.contains(says), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("沒有未決的交易")));
    }
}

void ChainRenameTest::limboIsNamedInEveryMode_data()
{
    // Arguments for the program on SHOP1 alone; none: the window's rename.
    QTest::addColumn<QStringList>("arguments");
    const QStringList shop1{"--connection", "SHOP1"};
    QTest::newRow("the window") << QStringList();
    QTest::newRow("a single rename") << shop1 + QStringList{"--old", "A002", "--new", "A019"};
    QTest::newRow("a batch") << shop1 + QStringList{"--batch", "pairs.txt"};
    QTest::newRow("a dry run") << shop1 + QStringList{"--old", "A002", "--new", "A019", "--dry-run"};
}

// A run in one database meets the rows an interrupted run over several still holds in limbo: the
// server's words, and the line that says how to resolve them.
void ChainRenameTest::limboIsNamedInEveryMode()
{
    QFETCH(QStringList, arguments);
    int exitCode = 0;
    runDriver({"A002", "A009", "run-5", "--die-after-prepare"}, &exitCode);
    QCOMPARE(exitCode, 9);
    const QString hint = QStringLiteral("資料庫中有前次跨資料庫更新未完成的交易，請先執行 EmpCode --recover..!");
    QString said;
    if (arguments.isEmpty()) {
        Channels shop1(QStringLiteral("SHOP1"));
        RecordingForm form;
        form.oldText = QStringLiteral("A002");
        form.newText = QStringLiteral("A019");
        said = errorOf(app::renameFromForm(form, shop1));
    } else {
        const qsizetype batch = arguments.indexOf(QStringLiteral("pairs.txt"));
        if (batch >= 0) {
            arguments[batch] = ws_->path(QStringLiteral("pairs.txt"));
            writeFile(arguments[batch], "A002,A019\n");
        }
        QCOMPARE(empCode(arguments, &said), 1);
    }
    QVERIFY2(said.contains(QStringLiteral("limbo")) && said.split(u'\n').contains(hint), qPrintable(said));
    QCOMPARE(limbo().size(), 3);
}

// --check tells of an interrupted run before a rename meets its locked rows.
void ChainRenameTest::checkCountsRunsInLimbo()
{
    int exitCode = 0;
    runDriver({"A002", "A009", "run-6", "--die-after-prepare"}, &exitCode);
    QCOMPARE(exitCode, 9);
    QString output;
    QCOMPARE(empCode({"--check", "--connection", "SHOP1", "--connection", "SHOP3"}, &output), 1);
    const QStringList lines = output.split(u'\n');
    for (const QString &line : QStringList{"SHOP1\t未決的交易\t1", "SHOP1\t可以更新\t否", "SHOP3\t未決的交易\t1"})
        QVERIFY2(lines.contains(line), qPrintable(output));
    QCOMPARE(limbo().size(), 3);
}

QTEST_GUILESS_MAIN(ChainRenameTest)
#include "chain_rename_test.moc"
