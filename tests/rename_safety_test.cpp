// What a rename would do to the data's meaning, foreseen before anything changes: keys that would
// empty or move history, histories merged under a reused code, codes a column compares as one,
// domains, a read-only database, missing privileges, character sets. Each case is a small
// database built for it and the real program: the dry run must say what the rename will do, with
// the same exit code, and every row must be as expected afterwards.
#include "fixture/channels.h"
#include "program_run.h"
#include "workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace vondal;
using namespace vondal::testing;
using vondal::fixture::Channels;

namespace {

const QString kEmployees = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠');
COMMIT;
)");

// Every code column of the cases' tables, one row each: "TABLE|code".
const QString kDump = QStringLiteral(R"(
EXECUTE BLOCK RETURNS (T VARCHAR(31), C VARCHAR(40)) AS
DECLARE R VARCHAR(31);
DECLARE F VARCHAR(31);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS
      WHERE RDB$FIELD_NAME IN ('EMPLOYEE_ID', 'CHG_USER', 'SELLER') AND RDB$SYSTEM_FLAG = 0
      ORDER BY 1, 2 INTO :R, :F DO
    FOR EXECUTE STATEMENT 'SELECT COALESCE(CAST("' || F || '" AS VARCHAR(40)), ''<null>'') FROM "' || R ||
        '" ORDER BY 1' INTO :C DO
    BEGIN
      T = R || '.' || F;
      SUSPEND;
    END
END
)");

struct Run {
    int exitCode = -1;
    QString out;
};

} // namespace

class RenameSafetyTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { ws_ = std::make_unique<Workspace>(); }
    void forecastAndRunAgree_data();
    void forecastAndRunAgree();
    void chainRefusesWhenOneMemberWouldMerge();
    void everyCharacterSetRenamesNonAsciiCodes_data();
    void everyCharacterSetRenamesNonAsciiCodes();
    void checkNamesWhatWouldStopTheRename();

  private:
    Run run(const QStringList &arguments);
    QStringList rows();
    QList<QJsonObject> journal();

    std::unique_ptr<Workspace> ws_;
};

Run RenameSafetyTest::run(const QStringList &arguments)
{
    const ProgramRun run = runEmpCode(arguments, {Language::Chinese, 120000});
    return {run.exitCode, run.output};
}

QStringList RenameSafetyTest::rows()
{
    // As SYSDBA whatever login the case uses, so that every table can be read.
    Channels channels(QStringLiteral("Reader"));
    return channels.rows(kDump);
}

QList<QJsonObject> RenameSafetyTest::journal()
{
    return ws_->journal();
}

void RenameSafetyTest::forecastAndRunAgree_data()
{
    QTest::addColumn<QString>("schema");    // after kEmployees
    QTest::addColumn<QString>("login");     // "USER" or "USER/ROLE"; empty: SYSDBA
    QTest::addColumn<bool>("readOnly");     // the database opened read-only
    QTest::addColumn<QStringList>("codes"); // --old, --new; a batch's lines when more than two
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");        // the dry run's and the rename's
    QTest::addColumn<QString>("said");        // a line both must say
    QTest::addColumn<QStringList>("changed"); // rows afterwards that differ: "before => after"

    const QStringList a002{"A002", "A009"};
    const QStringList renamedEmployee{"EMPLOYEE.EMPLOYEE_ID|A002 => EMPLOYEE.EMPLOYEE_ID|A009"};

    QTest::newRow("ON UPDATE SET NULL with rows")
        << "CREATE TABLE ATTENDANCE (EMPLOYEE_ID VARCHAR(10) CONSTRAINT FK_ATTENDANCE REFERENCES EMPLOYEE "
           "ON UPDATE SET NULL);\n"
           "CREATE TABLE BONUS (EMPLOYEE_ID VARCHAR(10) DEFAULT 'A001' CONSTRAINT FK_BONUS REFERENCES EMPLOYEE "
           "ON UPDATE SET DEFAULT);\n"
           "COMMIT;\n"
           "INSERT INTO ATTENDANCE VALUES ('A002'); INSERT INTO ATTENDANCE VALUES ('A002');\n"
           "INSERT INTO BONUS VALUES ('A002');\n"
        << "" << false << a002 << QStringList() << 2
        << "ATTENDANCE.EMPLOYEE_ID 的外部鍵 FK_ATTENDANCE（ON UPDATE SET NULL）會清空 2 筆參照原員工代號的資料..!"
        << QStringList();
    QTest::newRow("ON UPDATE SET DEFAULT with rows")
        << "CREATE TABLE BONUS (EMPLOYEE_ID VARCHAR(10) DEFAULT 'A001' CONSTRAINT FK_BONUS REFERENCES EMPLOYEE "
           "ON UPDATE SET DEFAULT);\nCOMMIT;\nINSERT INTO BONUS VALUES ('A002');\n"
        << "" << false << a002 << QStringList() << 2
        << "BONUS.EMPLOYEE_ID 的外部鍵 FK_BONUS（ON UPDATE SET DEFAULT）會把 1 筆參照原員工代號的資料改成預設值..!"
        << QStringList();
    QTest::newRow("ON UPDATE SET NULL without rows of the old code")
        << "CREATE TABLE ATTENDANCE (EMPLOYEE_ID VARCHAR(10) REFERENCES EMPLOYEE ON UPDATE SET NULL);\n"
           "COMMIT;\nINSERT INTO ATTENDANCE VALUES ('A001');\n"
        << "" << false << a002 << QStringList() << 0 << "處理完成..!" << renamedEmployee;
    // A key from a column that no pass renames: the master row cannot change under it.
    QTest::newRow("key without a cascade from another column")
        << "CREATE TABLE SHIFTS (SELLER VARCHAR(10) CONSTRAINT FK_SELLER REFERENCES EMPLOYEE);\n"
           "COMMIT;\nINSERT INTO SHIFTS VALUES ('A002');\n"
        << "" << false << a002 << QStringList() << 2
        << "SHIFTS.SELLER 的外部鍵 FK_SELLER（ON UPDATE RESTRICT）不隨更新連動，有 1 "
           "筆資料參照原員工代號，更新會失敗..!"
        << QStringList();
    QTest::newRow("ON UPDATE CASCADE")
        << "CREATE TABLE ATTENDANCE (EMPLOYEE_ID VARCHAR(10) REFERENCES EMPLOYEE ON UPDATE CASCADE);\n"
           "COMMIT;\nINSERT INTO ATTENDANCE VALUES ('A002');\n"
        << "" << false << a002 << QStringList() << 0 << "處理完成..!"
        << (QStringList(renamedEmployee) << "ATTENDANCE.EMPLOYEE_ID|A002 => ATTENDANCE.EMPLOYEE_ID|A009");
    // A cascade that would carry the new code into a column too narrow for it fails the run.
    QTest::newRow("ON UPDATE CASCADE into a column too narrow for the new code")
        << "CREATE TABLE SHIFTS (SELLER VARCHAR(4) CONSTRAINT FK_SELLER REFERENCES EMPLOYEE ON UPDATE CASCADE);\n"
           "COMMIT;\nINSERT INTO SHIFTS VALUES ('A002');\n"
        << "" << false << QStringList{"A002", "A0009"} << QStringList() << 2
        << "SHIFTS.SELLER 的外部鍵 FK_SELLER（ON UPDATE CASCADE）會把 1 筆參照原員工代號的資料改成新員工代號 "
           "A0009，但 VARCHAR(4) 容不下它..!"
        << QStringList();
    QTest::newRow("ON UPDATE CASCADE into a column that holds the new code")
        << "CREATE TABLE SHIFTS (SELLER VARCHAR(4) CONSTRAINT FK_SELLER REFERENCES EMPLOYEE ON UPDATE CASCADE);\n"
           "COMMIT;\nINSERT INTO SHIFTS VALUES ('A002');\n"
        << "" << false << a002 << QStringList() << 0 << "處理完成..!"
        << (QStringList(renamedEmployee) << "SHIFTS.SELLER|A002 => SHIFTS.SELLER|A009");
    // A table's own CHECK is tested on every row the statement changes: foreseen from its text.
    // The literal 'EMPLOYEE_ID' and another table's column of that name are not the row's.
    const QString checked =
        "CREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10), "
        "CONSTRAINT CHK_SELLER CHECK (SALES.EMPLOYEE_ID <> 'Z001' AND EMPLOYEE_ID <> 'EMPLOYEE_ID' "
        "AND NOT EXISTS (SELECT 1 FROM EMPLOYEE E WHERE E.EMPLOYEE_ID = 'EMPLOYEE_ID')));\n"
        "COMMIT;\nINSERT INTO SALES VALUES ('A002', 'A002'); INSERT INTO SALES VALUES ('A002', 'A001');\n";
    QTest::newRow("a table CHECK the new code breaks")
        << checked << "" << false << QStringList{"A002", "Z001"} << QStringList() << 2
        << "SALES.EMPLOYEE_ID 的檢查條件 CHK_SELLER 不允許新員工代號 Z001：2 筆使用原員工代號 A002 的資料會違反它..!"
        << QStringList();
    QTest::newRow("a table CHECK the new code keeps")
        << checked << "" << false << a002 << QStringList() << 0 << "處理完成..!"
        << (QStringList(renamedEmployee) << "SALES.EMPLOYEE_ID|A002 => SALES.EMPLOYEE_ID|A009"
                                         << "SALES.EMPLOYEE_ID|A002 => SALES.EMPLOYEE_ID|A009"
                                         << "SALES.CHG_USER|A002 => SALES.CHG_USER|A009");

    // The rename's own trigger writes the new code into a table that the pass reaches later: the
    // row was not the new code's before the run, so it is no merge (the statements that rename
    // count a new code's rows only where nothing of the run can have written before them).
    QTest::newRow("a trigger of the run writing the new code is no merge")
        << "CREATE TABLE ZLOG (EMPLOYEE_ID VARCHAR(10));\nCOMMIT;\nINSERT INTO ZLOG VALUES ('X000');\n"
           "INSERT INTO ZLOG VALUES ('A002');\nCOMMIT;\nSET TERM ^ ;\n"
           "CREATE TRIGGER EMPLOYEE_MOVED FOR EMPLOYEE AFTER UPDATE AS BEGIN\n"
           "  UPDATE ZLOG SET EMPLOYEE_ID = NEW.EMPLOYEE_ID WHERE EMPLOYEE_ID = 'X000';\nEND^\nSET TERM ; ^\n"
        << "" << false << a002 << QStringList() << 0 << "處理完成..!"
        << (QStringList(renamedEmployee) << "ZLOG.EMPLOYEE_ID|X000 => ZLOG.EMPLOYEE_ID|A009"
                                         << "ZLOG.EMPLOYEE_ID|A002 => ZLOG.EMPLOYEE_ID|A009");

    const QString reusedCode = "CREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10));\nCOMMIT;\n"
                               "INSERT INTO SALES VALUES ('A009'); INSERT INTO SALES VALUES ('A002');\n";
    QTest::newRow("merge without --merge") << reusedCode << "" << false << a002 << QStringList() << 2
                                           << "SALES.EMPLOYEE_ID 已有 1 筆資料使用新員工代號 A009，會與原員工代號 "
                                              "A002 的資料合併..!"
                                           << QStringList();
    QTest::newRow("merge with --merge") << reusedCode << "" << false << a002 << QStringList{"--merge"} << 0
                                        << "依 --merge 合併："
                                        << (QStringList(renamedEmployee)
                                            << "SALES.EMPLOYEE_ID|A002 => SALES.EMPLOYEE_ID|A009");
    // Embedded, a batch counts the rows of its new codes through a join.
    QTest::newRow("merge in a batch with --merge")
        << reusedCode << "" << false << QStringList{"A002", "A009", "A001", "A007"} << QStringList{"--merge"} << 0
        << "依 --merge 合併："
        << (QStringList(renamedEmployee) << "EMPLOYEE.EMPLOYEE_ID|A001 => EMPLOYEE.EMPLOYEE_ID|A007"
                                         << "SALES.EMPLOYEE_ID|A002 => SALES.EMPLOYEE_ID|A009");

    const QString twoCases = "INSERT INTO EMPLOYEE VALUES ('a002', '林小惠');\n"
                             "CREATE TABLE NOTES (EMPLOYEE_ID VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);\n"
                             "COMMIT;\nINSERT INTO NOTES VALUES ('A002'); INSERT INTO NOTES VALUES ('a002');\n";
    QTest::newRow("two old codes a column compares as one")
        << twoCases << "" << false << QStringList{"A002", "X001", "a002", "X002"} << QStringList() << 2
        << "第 1 行的原員工代號 A002 與第 2 行的原員工代號 a002 在 NOTES.EMPLOYEE_ID 中視為同一個代號..!"
        << QStringList();
    // Beyond a few dozen pairs only codes alike on their face are put to the server.
    QString manyEmployees = twoCases;
    QStringList manyPairs;
    for (int i = 100; i < 140; ++i) {
        manyEmployees += QStringLiteral("INSERT INTO EMPLOYEE VALUES ('B%1', 'x');\n").arg(i);
        manyPairs << QStringLiteral("B%1").arg(i) << QStringLiteral("C%1").arg(i);
    }
    QTest::newRow("a batch of 42 pairs with two codes a column compares as one")
        << manyEmployees << "" << false << (manyPairs + QStringList{"A002", "X001", "a002", "X002"}) << QStringList()
        << 2 << "第 41 行的原員工代號 A002 與第 42 行的原員工代號 a002 在 NOTES.EMPLOYEE_ID 中視為同一個代號..!"
        << QStringList();
    QTest::newRow("an old code a column compares as another employee's")
        << twoCases << "" << false << QStringList{"A002", "X001"} << QStringList() << 2
        << "原員工代號 A002 在 NOTES.EMPLOYEE_ID 中與員工代號 a002 視為同一個代號，2 筆資料分不出是誰的..!"
        << QStringList();
    QTest::newRow("a new code a column compares as another pair's")
        << "CREATE TABLE NOTES (EMPLOYEE_ID VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);\n"
           "COMMIT;\nINSERT INTO NOTES VALUES ('A002'); INSERT INTO NOTES VALUES ('A001');\n"
        << "" << false << QStringList{"A001", "X001", "A002", "x001"} << QStringList() << 2
        << "第 1 行的新員工代號 X001 與第 2 行的新員工代號 x001 在 NOTES.EMPLOYEE_ID 中視為同一個代號..!"
        << QStringList();
    // Afterwards the two employees' rows could not be told apart: no --merge makes that right.
    const QString otherCase = "INSERT INTO EMPLOYEE VALUES ('b009', '趙子龍');\n"
                              "CREATE TABLE NOTES (EMPLOYEE_ID VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);\n"
                              "COMMIT;\nINSERT INTO NOTES VALUES ('A002'); INSERT INTO NOTES VALUES ('b009');\n";
    for (const QStringList &options : {QStringList(), QStringList{"--merge"}})
        QTest::addRow("a new code a column compares as another employee's%s", options.isEmpty() ? "" : ", --merge")
            << otherCase << "" << false << QStringList{"A002", "B009"} << options << 2
            << "新員工代號 B009 在 NOTES.EMPLOYEE_ID 中與員工代號 b009 視為同一個代號，更新後 2 筆資料分不出是誰的..!"
            << QStringList();
    QTest::newRow("a new code a number column reads as another employee's")
        << "INSERT INTO EMPLOYEE VALUES ('5', '孫小美'); INSERT INTO EMPLOYEE VALUES ('7', '錢大寶');\n"
           "CREATE TABLE PUNCH (EMPLOYEE_ID INTEGER);\nCOMMIT;\n"
           "INSERT INTO PUNCH VALUES (5); INSERT INTO PUNCH VALUES (7);\n"
        << "" << false << QStringList{"5", "07"} << QStringList{"--merge"} << 2
        << "新員工代號 07 在 PUNCH.EMPLOYEE_ID 中與員工代號 7 視為同一個代號，更新後 2 筆資料分不出是誰的..!"
        << QStringList();
    // A column that cannot hold the old code is left out, but its rows of the new code will read
    // as the renamed employee's all the same.
    QTest::newRow("a merge in a number column left out for the old code")
        << "CREATE TABLE PUNCH (EMPLOYEE_ID INTEGER);\nCOMMIT;\nINSERT INTO PUNCH VALUES (7);\n"
        << "" << false << QStringList{"A001", "7"} << QStringList() << 2
        << "PUNCH.EMPLOYEE_ID 已有 1 筆資料使用新員工代號 7，會與原員工代號 A001 的資料合併..!" << QStringList();
    QTest::newRow("a merge in a narrow column left out for the old code")
        << "INSERT INTO EMPLOYEE VALUES ('A0001', '周星星');\n"
           "CREATE TABLE SHORT_CODES (EMPLOYEE_ID VARCHAR(4));\nCOMMIT;\nINSERT INTO SHORT_CODES VALUES ('N001');\n"
        << "" << false << QStringList{"A0001", "N001"} << QStringList() << 2
        << "SHORT_CODES.EMPLOYEE_ID 已有 1 筆資料使用新員工代號 N001，會與原員工代號 A0001 的資料合併..!"
        << QStringList();

    const QString domain = "CREATE DOMAIN D_ACODE VARCHAR(10) CHECK (VALUE STARTING WITH 'A');\n"
                           "CREATE TABLE DUTY (EMPLOYEE_ID D_ACODE);\nCOMMIT;\n";
    QTest::newRow("domain CHECK refusing the new code of rows")
        << domain + "INSERT INTO DUTY VALUES ('A002');\n"
        << "" << false << QStringList{"A002", "B009"} << QStringList() << 2
        << "DUTY.EMPLOYEE_ID 是 VARCHAR(10) (DOMAIN D_ACODE)，有資料使用原員工代號 A002，卻容不下新員工代號 B009..!"
        << QStringList();
    QTest::newRow("domain CHECK without rows of the old code")
        << domain + "INSERT INTO DUTY VALUES ('A001');\n"
        << "" << false << QStringList{"A002", "B009"} << QStringList() << 0 << "處理完成..!"
        << QStringList{"EMPLOYEE.EMPLOYEE_ID|A002 => EMPLOYEE.EMPLOYEE_ID|B009"};

    const QString grants = "CREATE TABLE SECRET_LOG (CHG_USER VARCHAR(10));\nCOMMIT;\n"
                           "INSERT INTO SECRET_LOG VALUES ('A002');\nCOMMIT;\n"
                           "CREATE ROLE AUDITOR;\nGRANT ALL ON EMPLOYEE TO CLERK;\n"
                           "GRANT SELECT ON SECRET_LOG TO CLERK;\nGRANT UPDATE ON SECRET_LOG TO ROLE AUDITOR;\n"
                           "GRANT AUDITOR TO CLERK;\n";
    QTest::newRow("a table the login may not update")
        << grants << "CLERK" << false << a002 << QStringList() << 2
        << "登入的使用者 CLERK 沒有更新 SECRET_LOG.CHG_USER 的權限（UPDATE）..!" << QStringList();
    QTest::newRow("the privilege through the connection's role")
        << grants << "CLERK/AUDITOR" << false << a002 << QStringList() << 0 << "處理完成..!"
        << (QStringList(renamedEmployee) << "SECRET_LOG.CHG_USER|A002 => SECRET_LOG.CHG_USER|A009");
    QTest::newRow("read-only database") << QString() << "" << true << a002 << QStringList() << 2
                                        << "資料庫是唯讀的（read only），無法更新..!" << QStringList();
}

void RenameSafetyTest::forecastAndRunAgree()
{
    QFETCH(QString, schema);
    QFETCH(QString, login);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QStringList, changed);

    fixture::ConnectionOptions connection;
    connection.database = ws_->makeDatabase(kEmployees + schema);
    if (readOnly)
        fixture::setReadOnly(connection.database);
    fixture::ConnectionOptions reader = connection;
    reader.section = QStringLiteral("Reader");
    connection.extraLines = u'\n' + fixture::connectionsFileText(reader);
    if (!login.isEmpty()) {
        connection.userName = login.section(u'/', 0, 0);
        connection.roleName = login.section(u'/', 1, 1);
    }
    ws_->useConnection(connection);

    QStringList arguments;
    if (codes.size() == 2) {
        arguments << "--old" << codes[0] << "--new" << codes[1];
    } else {
        QByteArray batch;
        for (qsizetype i = 0; i + 1 < codes.size(); i += 2)
            batch += (codes[i] + u',' + codes[i + 1] + u'\n').toUtf8();
        fixture::writeFile(ws_->path("pairs.txt"), batch);
        arguments << "--batch" << ws_->path("pairs.txt");
    }
    arguments += options;
    const QStringList before = rows();

    const Run dryRun = run(QStringList(arguments) << "--dry-run");
    QVERIFY2(dryRun.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\n%2").arg(dryRun.exitCode).arg(dryRun.out)));
    if (exitCode != 0)
        QVERIFY2(dryRun.out.split(u'\n').contains(said), qPrintable(dryRun.out));
    QCOMPARE(rows(), before);
    QVERIFY(journal().isEmpty());

    const Run rename = run(arguments);
    QVERIFY2(rename.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1\n%2").arg(rename.exitCode).arg(rename.out)));
    QVERIFY2(rename.out.split(u'\n').contains(said), qPrintable(rename.out));
    if (exitCode != 0)
        QVERIFY2(rename.out.split(u'\n').contains("未更新任何資料..!"), qPrintable(rename.out));

    QStringList expected = before;
    for (const QString &change : changed) {
        const qsizetype at = expected.indexOf(change.section(" => ", 0, 0));
        QVERIFY2(at >= 0, qPrintable(change));
        expected[at] = change.section(" => ", 1, 1);
    }
    QStringList after = rows();
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    QCOMPARE(after, expected);

    const QList<QJsonObject> records = journal();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value("outcome").toString(), exitCode == 0 ? QString("renamed") : QString("refused"));
    if (exitCode != 0)
        QVERIFY2(records.first().value("detail").toString().split(u'\n').contains(said),
                 qPrintable(records.first().value("detail").toString()));
    if (options.contains("--merge") && exitCode == 0) {
        QVERIFY(records.first().value("mergeAllowed").toBool());
        const QJsonObject merged = records.first().value("merged").toArray().first().toObject();
        QCOMPARE(merged.value("table").toString(), QString("SALES"));
        QCOMPARE(merged.value("old").toString(), QString("A002"));
        QCOMPARE(merged.value("new").toString(), QString("A009"));
        QCOMPARE(merged.value("rows").toInteger(), 1);
    }
}

void RenameSafetyTest::chainRefusesWhenOneMemberWouldMerge()
{
    fixture::ConnectionOptions north, south;
    north.section = QStringLiteral("North");
    north.database = ws_->makeDatabase(kEmployees + "CREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10));\nCOMMIT;\n"
                                                    "INSERT INTO SALES VALUES ('A002');\n",
                                       QStringLiteral("north.fdb"));
    south.section = QStringLiteral("South");
    south.database = ws_->makeDatabase(kEmployees + "CREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10));\nCOMMIT;\n"
                                                    "INSERT INTO SALES VALUES ('A009');\n",
                                       QStringLiteral("south.fdb"));
    fixture::ConnectionOptions reader = south;
    reader.section = QStringLiteral("Reader");
    north.extraLines = u'\n' + fixture::connectionsFileText(south) + u'\n' + fixture::connectionsFileText(reader);
    ws_->useConnection(north);
    const QStringList chain{"--connection", "North", "--connection", "South", "--old", "A002", "--new", "A009"};
    const QStringList southBefore = rows();
    // Embedded, a database is one process's at a time: each reading lets go of it.
    const auto northRows = [](const QString &sql) { return Channels(QStringLiteral("North")).rows(sql); };
    const QString northCodes = "SELECT EMPLOYEE_ID FROM SALES UNION ALL SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1";
    const QStringList northBefore = northRows(northCodes);

    for (const QStringList &mode : {QStringList{"--dry-run"}, QStringList()}) {
        const Run refused = run(QStringList(chain) + mode);
        QVERIFY2(refused.exitCode == 2, qPrintable(refused.out));
        QVERIFY2(refused.out.contains("SALES.EMPLOYEE_ID 已有 1 筆資料使用新員工代號 A009"), qPrintable(refused.out));
        QCOMPARE(rows(), southBefore);
        QCOMPARE(northRows(northCodes), northBefore);
    }
    QCOMPARE(journal().last().value("outcome").toString(), QString("refused"));

    const Run merged = run(QStringList(chain) << "--merge");
    QVERIFY2(merged.exitCode == 0, qPrintable(merged.out));
    QCOMPARE(rows().filter("SALES").join(u','), QString("SALES.EMPLOYEE_ID|A009"));
    QCOMPARE(northRows("SELECT EMPLOYEE_ID FROM SALES"), QStringList{"A009"});
    const QJsonObject record = journal().last();
    QCOMPARE(record.value("outcome").toString(), QString("renamed"));
    QCOMPARE(record.value("merged").toArray().size(), 1);
    QCOMPARE(record.value("merged").toArray().first()["database"].toString(), QString("South"));
}

void RenameSafetyTest::everyCharacterSetRenamesNonAsciiCodes_data()
{
    QTest::addColumn<QString>("charSet");
    QTest::addColumn<bool>("unicodeColumns"); // else columns of NONE holding the shop's Big5 text
    QTest::addColumn<QString>("expected");    // "renamed", or what every mode says instead
    for (const char *charSet : {"", "NONE", "BIG_5"})
        QTest::newRow(*charSet ? charSet : "empty") << QString::fromLatin1(charSet) << false << "renamed";
    QTest::newRow("UTF8") << QStringLiteral("UTF8") << true << "renamed";
    // Firebird takes no connection in OCTETS.
    QTest::newRow("OCTETS") << QStringLiteral("OCTETS") << false << "ServerCharSet=OCTETS";
}

void RenameSafetyTest::everyCharacterSetRenamesNonAsciiCodes()
{
    QFETCH(QString, charSet);
    QFETCH(bool, unicodeColumns);
    QFETCH(QString, expected);
    const QString text = unicodeColumns ? QStringLiteral(" CHARACTER SET UTF8") : QString();
    fixture::ConnectionOptions connection;
    connection.database = ws_->path(QStringLiteral("shop.fdb"));
    fixture::createDatabase(connection.database,
                            "CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10)" + text + ", EMPLOYEE_NAME VARCHAR(40)" +
                                text + ");\nCREATE TABLE SALES (EMPLOYEE_ID VARCHAR(10)" + text +
                                ", CHG_USER VARCHAR(10)" + text +
                                ");\nCOMMIT;\nINSERT INTO EMPLOYEE VALUES ('店01', '陳大文');\n"
                                "INSERT INTO SALES VALUES ('店01', '店01');\n",
                            {8192, unicodeColumns ? QStringLiteral("UTF8") : QString(), QString()});
    // Read back in the character set the rows were written in.
    fixture::ConnectionOptions reader = connection;
    reader.section = QStringLiteral("Reader");
    reader.serverCharSet = unicodeColumns ? QStringLiteral("UTF8") : QString();
    connection.serverCharSet = charSet;
    connection.extraLines = u'\n' + fixture::connectionsFileText(reader);
    ws_->useConnection(connection);
    const QString query = "SELECT EMPLOYEE_ID FROM EMPLOYEE UNION ALL SELECT EMPLOYEE_ID || CHG_USER FROM SALES";
    const auto codes = [&] { return Channels(QStringLiteral("Reader")).rows(query); };
    QCOMPARE(codes(), (QStringList{"店01", "店01店01"}));

    const QStringList rename{"--old", "店01", "--new", "店09"};
    const Run dryRun = run(QStringList(rename) << "--dry-run");
    const Run renamed = run(rename);
    const Run check = run({"--check", "--connection", "Vondal"});
    if (expected != QStringLiteral("renamed")) {
        for (const Run &refused : {dryRun, renamed, check}) {
            QVERIFY2(refused.exitCode == 1, qPrintable(refused.out));
            QVERIFY2(refused.out.contains(expected), qPrintable(refused.out));
        }
        QCOMPARE(codes(), (QStringList{"店01", "店01店01"}));
        return;
    }
    QVERIFY2(dryRun.exitCode == 0, qPrintable(dryRun.out));
    QVERIFY2(dryRun.out.contains("合計\t\t3"), qPrintable(dryRun.out));
    QVERIFY2(renamed.exitCode == 0, qPrintable(renamed.out));
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    QCOMPARE(codes(), (QStringList{"店09", "店09店09"}));
}

void RenameSafetyTest::checkNamesWhatWouldStopTheRename()
{
    fixture::ConnectionOptions connection;
    connection.database = ws_->makeDatabase(kEmployees + "CREATE TABLE SECRET_LOG (CHG_USER VARCHAR(10));\nCOMMIT;\n"
                                                         "GRANT ALL ON EMPLOYEE TO CLERK;\n"
                                                         "GRANT SELECT ON SECRET_LOG TO CLERK;\n");
    connection.userName = QStringLiteral("CLERK");
    ws_->useConnection(connection);
    const Run clerk = run({"--check"});
    QCOMPARE(clerk.exitCode, 1);
    QVERIFY2(clerk.out.contains("登入的使用者 CLERK 沒有更新 SECRET_LOG.CHG_USER 的權限（UPDATE）..!"),
             qPrintable(clerk.out));

    fixture::setReadOnly(connection.database);
    connection.userName = QStringLiteral("SYSDBA");
    ws_->useConnection(connection);
    const Run readOnly = run({"--check"});
    QCOMPARE(readOnly.exitCode, 1);
    QVERIFY2(readOnly.out.contains("資料庫是唯讀的（read only），無法更新..!"), qPrintable(readOnly.out));
}

QTEST_GUILESS_MAIN(RenameSafetyTest)
#include "rename_safety_test.moc"
