// The rename run on real databases: what it changes, what it leaves alone, how it refuses, and
// that a failure anywhere leaves every table as it was.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "rename/journal/recorded_rename.h"
#include "rename/passes/rename_pass.h"
#include "rename/plan/table_discovery.h"
#include "rename/run/outcome.h"
#include "rename/run/rename_run.h"
#include "rename/stop/stop_request.h"
#include "rename_outcome.h"
#include "stock_refusal.h"
#include "workspace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <system_error>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Tables having EMPLOYEE_ID: ATTENDANCE, EMPLOYEE, MixedCase, SALES (VIEW_ARCHIVE is named like a
// view, STAFF_SALES and SALES_OF_A001 are views). Tables having CHG_USER: EMPLOYEE, SALES, STOCK (the
// computed column of NOTES cannot be updated).
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE ATTENDANCE (EMPLOYEE_ID CHAR(10), DAY_NO INTEGER);
CREATE TABLE "MixedCase" (EMPLOYEE_ID VARCHAR(10), NOTE VARCHAR(10));
CREATE TABLE VIEW_ARCHIVE (EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE STOCK (ITEM INTEGER, CHG_USER VARCHAR(10));
CREATE TABLE NOTES (ID INTEGER, AUTHOR VARCHAR(10), CHG_USER COMPUTED BY (AUTHOR));
CREATE VIEW STAFF_SALES (EMPLOYEE_ID, EMPLOYEE_NAME, SALES) AS
  SELECT E.EMPLOYEE_ID, E.EMPLOYEE_NAME, COUNT(*) FROM EMPLOYEE E JOIN SALES S ON S.EMPLOYEE_ID = E.EMPLOYEE_ID
  GROUP BY E.EMPLOYEE_ID, E.EMPLOYEE_NAME;
CREATE VIEW VIEW_SALES AS SELECT SALE_NO, EMPLOYEE_ID, CHG_USER FROM SALES;
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文', 'A001');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠', 'A001');
INSERT INTO EMPLOYEE VALUES ('O''NEIL', '歐尼爾', 'O''NEIL');
INSERT INTO EMPLOYEE VALUES ('', '無代號', '');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO SALES VALUES (2, 'A002', 'A001');
INSERT INTO SALES VALUES (3, 'A001', 'A002');
INSERT INTO SALES VALUES (4, 'O''NEIL', 'O''NEIL');
INSERT INTO SALES VALUES (5, '', '');
INSERT INTO ATTENDANCE VALUES ('A002', 1);
INSERT INTO ATTENDANCE VALUES ('A0021', 2);
INSERT INTO "MixedCase" VALUES ('A002', 'mixed');
INSERT INTO VIEW_ARCHIVE VALUES ('A002', 'A002');
INSERT INTO STOCK VALUES (10, 'A002');
INSERT INTO STOCK VALUES (11, 'B999');
INSERT INTO NOTES VALUES (1, 'A002');
)") + kStockRefusesX999;

const QStringList kTables{QStringLiteral("ATTENDANCE"),  QStringLiteral("EMPLOYEE"), QStringLiteral("\"MixedCase\""),
                          QStringLiteral("NOTES"),       QStringLiteral("SALES"),    QStringLiteral("STOCK"),
                          QStringLiteral("VIEW_ARCHIVE")};

const QString kDone = QStringLiteral("Information: 處理完成..!");

} // namespace

class RenameRunTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void renamesEveryMatchingRowAndNothingElse();
    void gaugeFollowsBothPasses();
    void withoutChangedByTablesGaugeKeepsFirstPass();
    void refusals_data();
    void refusals();
    void secondOkAfterCompletedRunIsRefused();
    void codesAreStoredExactlyAsTyped_data();
    void codesAreStoredExactlyAsTyped();
    void failureInSecondPassChangesNothing();
    void unexpectedErrorRollsBackAndIsRecorded();
    void foreignKeyErrorNamesItsKey_data();
    void foreignKeyErrorNamesItsKey();
    void badInput_data();
    void badInput();
    void tablesThatCannotTakeAnUpdateAreLeftOut();
    void catalogNamesReachTheStatementUnchanged_data();
    void catalogNamesReachTheStatementUnchanged();
    // A stop request cannot be taken back in a process: this case runs last.
    void stopRequestRollsTheRunBack();

  private:
    QStringList snapshot();
    void run(RecordingForm &form);
    std::unique_ptr<FirebirdServer> server_ = serverForTestedEngine();
    std::unique_ptr<Workspace> ws_;
    std::unique_ptr<Channels> db_;
};

void RenameRunTest::init()
{
    db_.reset();
    ws_ = std::make_unique<Workspace>();
    fixture::ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), kShop);
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();
}

QStringList RenameRunTest::snapshot()
{
    Channels reader; // its own connection: sees only what was committed
    QStringList all;
    for (const QString &table : kTables)
        for (const QString &row : reader.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)))
            all << table + u':' + row;
    all.sort();
    return all;
}

// Records a refusal, and an error the case did not expect, among the form's messages.
void RenameRunTest::run(RecordingForm &form)
{
    const RenameOutcome outcome = renameOutcome(form, *db_);
    if (outcome.refused)
        form.messages << QStringLiteral("<aborted>");
    if (!outcome.error.isEmpty())
        form.messages << QStringLiteral("<error: %1>").arg(outcome.error);
}

void RenameRunTest::renamesEveryMatchingRowAndNothingElse()
{
    QStringList expected = snapshot();
    const QStringList renamed{
        QStringLiteral("ATTENDANCE:A009      |1"),
        QStringLiteral("EMPLOYEE:A009|林美惠|A001"),
        QStringLiteral("\"MixedCase\":A009|mixed"),
        QStringLiteral("SALES:1|A009|A009"),
        QStringLiteral("SALES:2|A009|A001"),
        QStringLiteral("SALES:3|A001|A009"),
        QStringLiteral("STOCK:10|A009"),
    };
    const QStringList before{
        QStringLiteral("ATTENDANCE:A002      |1"),
        QStringLiteral("EMPLOYEE:A002|林美惠|A001"),
        QStringLiteral("\"MixedCase\":A002|mixed"),
        QStringLiteral("SALES:1|A002|A002"),
        QStringLiteral("SALES:2|A002|A001"),
        QStringLiteral("SALES:3|A001|A002"),
        QStringLiteral("STOCK:10|A002"),
    };
    for (qsizetype i = 0; i < before.size(); ++i) {
        const qsizetype at = expected.indexOf(before[i]);
        QVERIFY2(at >= 0, qPrintable(before[i]));
        expected[at] = renamed[i];
    }
    expected.sort();

    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.messages, QStringList{kDone});
    QCOMPARE(snapshot(), expected);
    // The fields keep their texts.
    QCOMPARE(form.oldText, QStringLiteral("A002"));
    QCOMPARE(form.newText, QStringLiteral("A009"));
}

void RenameRunTest::gaugeFollowsBothPasses()
{
    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.gaugeCalls, (QStringList{"max 4", "value 0", "value 1", "value 2", "value 3", "value 4", "max 3",
                                           "value 0", "value 1", "value 2", "value 3"}));
}

void RenameRunTest::withoutChangedByTablesGaugeKeepsFirstPass()
{
    db_.reset();
    fixture::ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(),
                       QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));"
                                      "CREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10));"
                                      "INSERT INTO EMPLOYEE VALUES ('A002', '林美惠');"
                                      "INSERT INTO SALES VALUES ('A002');"),
                       QStringLiteral("plain.fdb"));
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();
    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.gaugeCalls, (QStringList{"max 2", "value 0", "value 1", "value 2"}));
    QCOMPARE(form.messages, QStringList{kDone});
    QCOMPARE(db_->rows(QStringLiteral("SELECT EMPLOYEE_ID FROM SALES")), QStringList{"A009"});
}

void RenameRunTest::refusals_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("newAfter");
    QTest::addColumn<QString>("focus");
    const QString blank = QStringLiteral("Warning: 新代號不可為空白..!");
    const QString inUse = QStringLiteral("Warning: 新員工代號已存在於目前資料中..!");
    const QString noOld = QStringLiteral("Warning: 原員工代號不存在目前資料中..!");
    QTest::newRow("empty new code") << "A002"
                                    << "" << blank << ""
                                    << "";
    QTest::newRow("blank new code") << "A002"
                                    << "   " << blank << "   "
                                    << "";
    QTest::newRow("control characters only") << "A002"
                                             << " \t\n\r\x1f" << blank << " \t\n\r\x1f"
                                             << "";
    QTest::newRow("new code in use") << "A002"
                                     << "A001" << inUse << ""
                                     << "old";
    QTest::newRow("new code equal to old") << "A002"
                                           << "A002" << inUse << ""
                                           << "old";
    QTest::newRow("empty old code") << ""
                                    << "A009" << noOld << "A009"
                                    << "old";
    QTest::newRow("blank old code") << "  "
                                    << "A009" << noOld << "A009"
                                    << "old";
    QTest::newRow("old code nobody holds") << "Z999"
                                           << "A009" << noOld << "A009"
                                           << "old";
}

void RenameRunTest::refusals()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, warning);
    QFETCH(QString, newAfter);
    QFETCH(QString, focus);
    const QStringList before = snapshot();
    RecordingForm form;
    form.oldText = oldCode;
    form.newText = newCode;
    run(form);
    QCOMPARE(form.messages, (QStringList{warning, QStringLiteral("<aborted>")}));
    QCOMPARE(form.newText, newAfter);
    QCOMPARE(form.oldText, oldCode);
    QCOMPARE(form.focus, focus);
    QVERIFY(form.gaugeCalls.isEmpty());
    QCOMPARE(snapshot(), before);
}

void RenameRunTest::secondOkAfterCompletedRunIsRefused()
{
    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.messages, QStringList{kDone});
    const QStringList after = snapshot();
    form.messages.clear();
    run(form);
    QCOMPARE(form.messages,
             (QStringList{QStringLiteral("Warning: 新員工代號已存在於目前資料中..!"), QStringLiteral("<aborted>")}));
    QCOMPARE(form.newText, QString());
    QCOMPARE(snapshot(), after);
}

void RenameRunTest::codesAreStoredExactlyAsTyped_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("query"); // finds the renamed EMPLOYEE row by the new code
    QTest::newRow("blanks around the new code") << "A002"
                                                << " A 9 "
                                                << "SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = ' A 9 '";
    QTest::newRow("apostrophes in both codes") << "O'NEIL"
                                               << "O'BRIEN"
                                               << "SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = 'O''BRIEN'";
    QTest::newRow("SQL in the new code") << "A002"
                                         << "x';DROP--"
                                         << "SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = 'x'';DROP--'";
    QTest::newRow("Chinese new code") << "A002"
                                      << "門市甲"
                                      << "SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = '門市甲'";
}

void RenameRunTest::codesAreStoredExactlyAsTyped()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, query);
    RecordingForm form;
    form.oldText = oldCode;
    form.newText = newCode;
    run(form);
    QCOMPARE(form.messages, QStringList{kDone});
    QCOMPARE(db_->rows(query), QStringList{newCode});
    QCOMPARE(db_->rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = ?"), {oldCode}),
             QStringList{"0"});
    QVERIFY(db_->rows(QStringLiteral("SELECT COUNT(*) FROM SALES WHERE EMPLOYEE_ID = ?"), {newCode}) !=
            QStringList{"0"});
}

void RenameRunTest::failureInSecondPassChangesNothing()
{
    // STOCK refuses the code X999, and STOCK is only reached in the CHG_USER pass, after every
    // EMPLOYEE_ID table and two CHG_USER tables were updated.
    const QStringList before = snapshot();
    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("X999");
    const QString message = renameOutcome(form, *db_).error;
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: SQL Error\nSQL Server Error: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("STOCK")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("\n所有更新已復原，資料未變更..!")), qPrintable(message));
    QVERIFY(form.messages.isEmpty());
    QCOMPARE(form.gaugeCalls.last(), QStringLiteral("value 3"));
    QCOMPARE(snapshot(), before);
    // The window's own connection is usable again and sees the old data.
    QCOMPARE(db_->rows(QStringLiteral("SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A002'")),
             QStringList{"林美惠"});
}

// An error that is none of the run's own (here a thread the system would not start, raised by
// what watches the run) rolls everything back, is recorded with its text, and ends as a failure.
void RenameRunTest::unexpectedErrorRollsBackAndIsRecorded()
{
    struct FailingForm : RecordingForm {
        void tableRenamed(const QString &, const QByteArray &table, quint64) override
        {
            if (table.trimmed() == "SALES")
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
        }
    } form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    const QStringList before = snapshot();
    const rename::RunEnd end = app::renameFromForm(form, *db_);
    QCOMPARE(end.outcome, rename::Outcome::RolledBack);
    QVERIFY2(end.detail.startsWith(QStringLiteral("未預期的錯誤：thread")), qPrintable(end.detail));
    QCOMPARE(snapshot(), before);
    const QList<QJsonObject> records = ws_->journal();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("outcome").toString(), QStringLiteral("rolled back"));
    QCOMPARE(records.first().value("detail").toString(), end.detail);
    QVERIFY(records.first().value("changes").toArray().isEmpty());
}

void RenameRunTest::foreignKeyErrorNamesItsKey_data()
{
    QTest::addColumn<QString>("server"); // the server's text
    QTest::addColumn<QString>("line");   // the line added, empty for none
    const QString prefix = QStringLiteral("dbExpress Error: SQL Error\nSQL Server Error: ");
    QTest::newRow("plain names") << prefix + R"(violation of FOREIGN KEY constraint "FK_SALES" on table "SALES")"
                                 << "資料表 SALES 的外部鍵 FK_SALES 不允許直接變更它所參照的員工代號..!";
    // Quoted identifiers may hold a double quote; the server's text does not double it.
    QTest::newRow("a double quote in the key's name")
        << prefix + R"(violation of FOREIGN KEY constraint "FK"Q" on table "SALES")"
        << R"(資料表 SALES 的外部鍵 FK"Q 不允許直接變更它所參照的員工代號..!)";
    QTest::newRow("a double quote in the table's name")
        << prefix + R"(violation of FOREIGN KEY constraint "FK_X" on table "A"B")" + "\nFoo bar"
        << R"(資料表 A"B 的外部鍵 FK_X 不允許直接變更它所參照的員工代號..!)";
    QTest::newRow("another error") << prefix + "lock conflict on no wait transaction"
                                   << "";
}

void RenameRunTest::foreignKeyErrorNamesItsKey()
{
    QFETCH(QString, server);
    QFETCH(QString, line);
    const QString explained = rename::explainedForeignKeyError(db::DbError(server)).message();
    QCOMPARE(explained, line.isEmpty() ? server : server + u'\n' + line);
}

void RenameRunTest::badInput_data()
{
    // outcome: "done", "warning: <text>", "refused: <part of the text>" or "error: <part of the
    // text>"; anything but done must leave every table as it was.
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("outcome");
    // Refused before anything changes, naming the column that rows of the old code are in.
    const QString tooLong = QStringLiteral("refused: EMPLOYEE.EMPLOYEE_ID 是 VARCHAR(10)，有資料使用原員工代號 A002");
    QTest::newRow("semicolon") << "A002"
                               << "A;9"
                               << "done";
    QTest::newRow("SQL fragment") << "A002"
                                  << "x'--;DROP"
                                  << "done";
    QTest::newRow("double quote") << "A002"
                                  << "\"A9\""
                                  << "done";
    // Stored, the code would hold the tab and the control character.
    QTest::newRow("control character inside") << "A002"
                                              << "A\tB\x01"
                                              << "warning: 新員工代號不可含有控制字元..!";
    QTest::newRow("one character over the column") << "A002"
                                                   << "A0000000009" << tooLong;
    QTest::newRow("SQL longer than the column") << "A002"
                                                << "'); DELETE FROM EMPLOYEE; --" << tooLong;
    QTest::newRow("10,000 characters new") << "A002" << QString(10000, u'N') << tooLong;
    QTest::newRow("10,000 characters old") << QString(10000, u'A') << "A009"
                                           << "warning: 原員工代號不存在目前資料中..!";
    QTest::newRow("outside code page 950 new") << "A002"
                                               << "A\U0001F600"
                                               << "error: U+1F600";
    QTest::newRow("outside code page 950 old") << "A\u0100"
                                               << "A009"
                                               << "error: U+0100";
}

void RenameRunTest::badInput()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, outcome);
    const QStringList before = snapshot();
    RecordingForm form;
    form.oldText = oldCode;
    form.newText = newCode;
    const QString error = renameOutcome(form, *db_).error;
    if (outcome == QStringLiteral("done")) {
        QCOMPARE(form.messages, QStringList{kDone});
        QCOMPARE(db_->rows(QStringLiteral("SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?"), {newCode}),
                 QStringList{QStringLiteral("林美惠")});
        return;
    }
    if (outcome.startsWith(QStringLiteral("warning: "))) {
        QCOMPARE(form.messages, QStringList{QStringLiteral("Warning: ") + outcome.mid(9)});
    } else if (outcome.startsWith(QStringLiteral("refused: "))) {
        QVERIFY(form.messages.isEmpty());
        QVERIFY2(error.contains(outcome.mid(9)), qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("未更新任何資料..!")));
    } else {
        QVERIFY(form.messages.isEmpty());
        QVERIFY2(error.contains(outcome.mid(7)), qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("所有更新已復原，資料未變更..!")));
    }
    QCOMPARE(snapshot(), before);
}

void RenameRunTest::tablesThatCannotTakeAnUpdateAreLeftOut()
{
    // A name holding '"' is renamed like any other; a global temporary table and an external
    // table are left out (the external file may not even be reachable: the engine refuses it).
    db_.reset();
    fixture::ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE "SAY ""HI""" (EMPLOYEE_ID VARCHAR(10));
CREATE GLOBAL TEMPORARY TABLE SCRATCH (EMPLOYEE_ID VARCHAR(10)) ON COMMIT PRESERVE ROWS;
CREATE TABLE OUTSIDE EXTERNAL FILE 'outside-codes.txt' (EMPLOYEE_ID CHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A002', 'Lin');
INSERT INTO "SAY ""HI""" VALUES ('A002');
)"),
                       QStringLiteral("odd.fdb"));
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();
    QList<QByteArray> found = rename::findTablesHavingColumn(db_->lookup, rename::CodeColumn::EmployeeId);
    for (QByteArray &name : found)
        name = name.trimmed(); // the catalog pads its names with blanks
    QCOMPARE(found, (QList<QByteArray>{"EMPLOYEE", "SAY \"HI\""}));

    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.messages, QStringList{kDone});
    QCOMPARE(db_->rows(QStringLiteral("SELECT EMPLOYEE_ID FROM \"SAY \"\"HI\"\"\"")), QStringList{"A009"});
}

void RenameRunTest::catalogNamesReachTheStatementUnchanged_data()
{
    QTest::addColumn<QString>("serverCharSet");
    QTest::newRow("no connection character set") << QString();
    QTest::newRow("UTF8") << QStringLiteral("UTF8");
    QTest::newRow("BIG_5") << QStringLiteral("BIG_5");
}

void RenameRunTest::catalogNamesReachTheStatementUnchanged()
{
    // A database whose default character set is NONE, with a table named over a UTF8 connection:
    // the catalog holds its name as Unicode, whatever the program's connection uses.
    QFETCH(QString, serverCharSet);
    db_.reset();
    fixture::DatabaseOptions unicodeNames;
    unicodeNames.connectionCharSet = QStringLiteral("UTF8");
    fixture::ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10), EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE "銷售明細" (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A002', 'Lin');
INSERT INTO "銷售明細" VALUES (1, 'A002', 'A002');
INSERT INTO "銷售明細" VALUES (2, 'B001', 'A002');
)"),
                       QStringLiteral("unicode-names.fdb"), unicodeNames);
    options.serverCharSet = serverCharSet;
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();

    RecordingForm form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    run(form);
    QCOMPARE(form.messages, QStringList{kDone});

    options.serverCharSet = QStringLiteral("UTF8"); // a reader that can spell the name
    ws_->useConnection(options);
    Channels reader;
    QCOMPARE(reader.rows(QStringLiteral("SELECT SALE_NO, EMPLOYEE_ID, CHG_USER FROM \"銷售明細\" ORDER BY 1")),
             (QStringList{"1|A009|A009", "2|B001|A009"}));
}

void RenameRunTest::stopRequestRollsTheRunBack()
{
    struct StoppedMidRun : RecordingForm {
        void setGaugeValue(int value) override
        {
            RecordingForm::setGaugeValue(value);
            if (value == 2)
                rename::requestStop(); // what the program's signal handler does
        }
    } form;
    form.oldText = QStringLiteral("A002");
    form.newText = QStringLiteral("A009");
    const QStringList before = snapshot();
    QCOMPARE(app::renameFromForm(form, *db_).outcome, rename::Outcome::Interrupted);
    // The four tables go to the server in one request, each begun as the server reaches it: the
    // stop came while it was at the second. Whether the cancel caught the request or the next
    // pass's, the run went no further than its checks allow, and nothing changed.
    QCOMPARE(form.gaugeCalls.mid(0, 4), (QStringList{"max 4", "value 0", "value 1", "value 2"}));
    const qsizetype secondPass = form.gaugeCalls.indexOf(QStringLiteral("max 3"));
    QVERIFY(secondPass < 0 || form.gaugeCalls.mid(secondPass) == (QStringList{"max 3", "value 0"}));
    QVERIFY(form.messages.isEmpty());
    QCOMPARE(snapshot(), before);
}

QTEST_GUILESS_MAIN(RenameRunTest)
#include "rename_run_test.moc"
