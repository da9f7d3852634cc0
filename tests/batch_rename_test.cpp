// The batch rename on a real database whose code columns differ in type, length and character
// set: every pair lands on exactly its own rows, across the statements' chunks, and a pair that
// one column cannot take rolls the whole batch back.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "presented_end.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/batch.h"
#include "rename/run/rename_run.h"
#include "workspace.h"

#include <QHash>
#include <QTest>

#include <memory>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// 300 employees K001..K300 and 陳01; LEDGER's codes are CHAR (blank-padded) and Big5, SHORT_LOG
// holds codes in a column of four characters. Every employee has rows in LEDGER.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE LEDGER (ID INTEGER, EMPLOYEE_ID CHAR(10), CHG_USER VARCHAR(10) CHARACTER SET BIG_5);
CREATE TABLE SHORT_LOG (ID INTEGER, CHG_USER VARCHAR(4));
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN
  WHILE (I <= 300) DO BEGIN
    INSERT INTO EMPLOYEE VALUES ('K' || LPAD(:I, 3, '0'), '員工' || :I);
    INSERT INTO LEDGER VALUES (:I, 'K' || LPAD(:I, 3, '0'), 'K' || LPAD(MOD(:I, 300) + 1, 3, '0'));
    INSERT INTO LEDGER VALUES (1000 + :I, 'Z' || LPAD(:I, 3, '0'), 'K' || LPAD(:I, 3, '0'));
    I = I + 1;
  END
END^
SET TERM ; ^
INSERT INTO EMPLOYEE VALUES ('陳01', '陳大文');
INSERT INTO LEDGER VALUES (2000, '陳01', '陳01');
INSERT INTO SHORT_LOG VALUES (1, 'K007');
INSERT INTO SHORT_LOG VALUES (2, 'Z001');
)");

const QString kRows = QStringLiteral("SELECT 'E', EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE UNION ALL "
                                     "SELECT 'L' || ID, EMPLOYEE_ID, CHG_USER FROM LEDGER UNION ALL "
                                     "SELECT 'S' || ID, '', CHG_USER FROM SHORT_LOG ORDER BY 1, 2, 3");

// K001 -> M001, ..., K300 -> M300, 陳01 -> 林02.
QByteArray batchFile(const QString &newPrefix)
{
    QByteArray file = "陳01,林02\n";
    for (int i = 1; i <= 300; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        file += (u'K' + number + u',' + newPrefix + number + u'\n').toUtf8();
    }
    return file;
}

// What every row of kRows should read after the batch: each field that holds an old code holds
// its new one, and nothing else changes. CHAR fields come back blank-padded.
QStringList mapped(const QStringList &rows, const QHash<QString, QString> &renames)
{
    QStringList result;
    for (const QString &row : rows) {
        QStringList fields = row.split(u'|');
        for (qsizetype f = 1; f < fields.size(); ++f) {
            const QString trimmed = fields[f].trimmed();
            if (renames.contains(trimmed))
                fields[f] = renames[trimmed].leftJustified(fields[f].size(), u' ');
        }
        result << fields.join(u'|');
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

class BatchRenameTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void everyPairLandsOnItsOwnRows_data();
    void everyPairLandsOnItsOwnRows();
    void pairsBeyondOneListLandOnTheirRows_data();
    void pairsBeyondOneListLandOnTheirRows();
    void aPairOneColumnCannotTakeChangesNothing();
    void aPairLeftOutOfOneColumnIsRenamedElsewhere();
    void oldCodesTheDatabaseHoldsAsOneAreRefused();
    void manyPairsAreEachAskedAsTheColumnCompares();

  private:
    rename::Batch checkedBatch(const QByteArray &file);
    QStringList sortedRows();

    void reconnect(const QString &charSet);

    std::unique_ptr<FirebirdServer> server_ = serverForTestedEngine();
    std::unique_ptr<Workspace> ws_;
    std::unique_ptr<Channels> db_;
    ConnectionOptions place_; // where the database is: its name and password
};

void BatchRenameTest::init()
{
    db_.reset();
    ws_ = std::make_unique<Workspace>();
    ws_->placeDatabase(place_, server_.get(), kShop);
    reconnect(QString());
}

void BatchRenameTest::reconnect(const QString &charSet)
{
    db_.reset();
    ConnectionOptions options;
    options.database = place_.database;
    options.password = place_.password;
    options.serverCharSet = charSet;
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();
}

rename::Batch BatchRenameTest::checkedBatch(const QByteArray &file)
{
    rename::Batch batch = rename::parseBatch(file);
    rename::checkBatchAgainstDatabase(batch, db_->lookup);
    return batch;
}

QStringList BatchRenameTest::sortedRows()
{
    QStringList rows = db_->rows(kRows);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The codes travel to the server as lists of slots whose lengths are counted as the server counts
// them: bytes without a character set (陳01 is four in Big5), characters with one. (The shop's
// columns hold Big5 without a character set of their own, which a UTF8 connection cannot read.)
void BatchRenameTest::everyPairLandsOnItsOwnRows_data()
{
    QTest::addColumn<QString>("charSet");
    QTest::newRow("no character set") << QString();
    QTest::newRow("BIG_5") << QStringLiteral("BIG_5");
}

void BatchRenameTest::everyPairLandsOnItsOwnRows()
{
    QFETCH(QString, charSet);
    reconnect(charSet);
    // SHORT_LOG's four characters hold M007 as well as K007.
    const rename::Batch batch = checkedBatch(batchFile(QStringLiteral("M")));
    QVERIFY2(batch.problems.isEmpty(), qPrintable(batch.problems.value(0).text));
    QCOMPARE(batch.pairs.size(), 301);
    QHash<QString, QString> renames;
    for (const rename::CodePair &pair : batch.pairs)
        renames.insert(pair.oldCode, pair.newCode);
    const QStringList expected = mapped(db_->rows(kRows), renames);

    RecordingForm form;
    if (const QString error = presented(form, rename::runRename(batchRequest(batch.pairs), *db_, form));
        !error.isEmpty())
        QFAIL(qPrintable(error));

    QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
    QCOMPARE(sortedRows(), expected);
}

// 1,500 pairs: more than one list holds (each at most 32 KB, a thousand rows), and more than one
// request's message; each pair must still land on its own rows. Over UTF8 the lists are cut by
// their size; without a character set a list holds a thousand pairs, read as two thousand codes
// (the server follows a recursive query at most 1024 deep).
void BatchRenameTest::pairsBeyondOneListLandOnTheirRows_data()
{
    QTest::addColumn<QString>("charSet");
    QTest::addColumn<QString>("oldPrefix");
    QTest::addColumn<QString>("newPrefix");
    QTest::newRow("UTF8, lists cut by their size")
        << QStringLiteral("UTF8") << QStringLiteral("店") << QStringLiteral("新");
    QTest::newRow("no character set, lists of a thousand pairs")
        << QString() << QStringLiteral("S") << QStringLiteral("N");
}

void BatchRenameTest::pairsBeyondOneListLandOnTheirRows()
{
    QFETCH(QString, charSet);
    QFETCH(QString, oldPrefix);
    QFETCH(QString, newPrefix);
    constexpr int kPairs = 1500;
    const QString set = charSet.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + charSet;
    DatabaseOptions options;
    options.connectionCharSet = charSet;
    ws_->placeDatabase(
        place_, server_.get(),
        QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(8)%2 NOT NULL PRIMARY KEY, "
                       "EMPLOYEE_NAME VARCHAR(40));\nCREATE TABLE SALE (ID INTEGER, EMPLOYEE_ID VARCHAR(8)%2, "
                       "CHG_USER VARCHAR(8)%2);\nCOMMIT;\nSET TERM ^ ;\n"
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN\n"
                       "  INSERT INTO EMPLOYEE VALUES ('%3' || LPAD(:I, 4, '0'), 'x');\n"
                       "  INSERT INTO SALE VALUES (:I, '%3' || LPAD(:I, 4, '0'), '%3' || LPAD(MOD(:I * 7, %1) + 1, 4, "
                       "'0'));\n"
                       "  I = I + 1; END END^\nSET TERM ; ^\n")
            .arg(kPairs)
            .arg(set, oldPrefix),
        QStringLiteral("long.fdb"), options);
    reconnect(charSet);
    QByteArray file;
    QHash<QString, QString> renames;
    for (int i = 1; i <= kPairs; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        // New codes of differing lengths, so that slots are padded.
        const QString newCode = newPrefix + QString::number(i * 3);
        renames.insert(oldPrefix + number, newCode);
        file += (oldPrefix + number + u',' + newCode + u'\n').toUtf8();
    }
    const rename::Batch batch = checkedBatch(file);
    QVERIFY2(batch.problems.isEmpty(), qPrintable(batch.problems.value(0).text));
    const QString rows = QStringLiteral("SELECT ID, EMPLOYEE_ID, CHG_USER FROM SALE ORDER BY ID");
    QStringList expected;
    for (const QString &row : db_->rows(rows)) {
        const QStringList fields = row.split(u'|');
        expected << fields[0] + u'|' + renames.value(fields[1]) + u'|' + renames.value(fields[2]);
    }
    RecordingForm form;
    if (const QString error = presented(form, rename::runRename(batchRequest(batch.pairs), *db_, form));
        !error.isEmpty())
        QFAIL(qPrintable(error));
    QCOMPARE(form.messages, QStringList{QStringLiteral("Information: 處理完成..!")});
    QCOMPARE(db_->rows(rows), expected);
}

void BatchRenameTest::aPairOneColumnCannotTakeChangesNothing()
{
    // N0007 fits EMPLOYEE and LEDGER, but not SHORT_LOG's four characters, where a row holds
    // K007: the batch is refused before anything changes. SHORT_LOG holds no row of the other
    // old codes, so their five-character new codes alone would not have stopped it.
    const rename::Batch batch = checkedBatch(batchFile(QStringLiteral("N0")));
    QVERIFY2(batch.problems.isEmpty(), qPrintable(batch.problems.value(0).text));
    const QStringList before = sortedRows();
    RecordingForm form;
    QString error;
    const rename::RunEnd end = rename::runRename(batchRequest(batch.pairs), *db_, form);
    const QString shown = presented(form, end);
    if (end.outcome == rename::Outcome::Refused && end.problems.isEmpty())
        error = shown;
    else if (!shown.isEmpty())
        QFAIL(qPrintable(QStringLiteral("not refused: ") + shown));
    QCOMPARE(error, QStringLiteral("SHORT_LOG.CHG_USER 是 VARCHAR(4)，有資料使用原員工代號 K007，卻容不下新員工代號 "
                                   "N0007..!\n未更新任何資料..!"));
    QVERIFY(form.messages.isEmpty());
    QCOMPARE(sortedRows(), before);
}

void BatchRenameTest::aPairLeftOutOfOneColumnIsRenamedElsewhere()
{
    // SHORT_LOG's four characters take M007 for its K007, and hold no K008, whose new code has
    // five: that pair alone is left out there.
    const rename::Batch batch = checkedBatch("K007,M007\nK008,N0008\n");
    QVERIFY2(batch.problems.isEmpty(), qPrintable(batch.problems.value(0).text));
    const QStringList expected = mapped(db_->rows(kRows), {{QStringLiteral("K007"), QStringLiteral("M007")},
                                                           {QStringLiteral("K008"), QStringLiteral("N0008")}});
    struct LeftOutForm : RecordingForm {
        QStringList leftOut;
        void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override
        {
            leftOut << QString::fromUtf8(table.trimmed()) + u'.' + column + QStringLiteral(": ") + reasons.join(u' ');
        }
    } form;
    if (const QString error = presented(form, rename::runRename(batchRequest(batch.pairs), *db_, form));
        !error.isEmpty())
        QFAIL(qPrintable(error));
    QCOMPARE(form.leftOut,
             QStringList{"SHORT_LOG.CHG_USER: VARCHAR(4) 容不下新員工代號 N0008，也沒有資料使用原員工代號 "
                         "K008，略過..!"});
    QCOMPARE(sortedRows(), expected);
}

// Under a case-insensitive collation a002 is A002: the second line would find nothing left to
// rename, and the operator would believe both employees renamed.
void BatchRenameTest::oldCodesTheDatabaseHoldsAsOneAreRefused()
{
    db_.reset();
    ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(),
                       QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) CHARACTER SET UTF8 NOT NULL "
                                      "PRIMARY KEY COLLATE UNICODE_CI, EMPLOYEE_NAME VARCHAR(40));\n"
                                      "COMMIT;\nINSERT INTO EMPLOYEE VALUES ('A002', 'x');\n"),
                       QStringLiteral("ci.fdb"));
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();
    const rename::Batch batch = checkedBatch("A002,N002\na002,N003\n");
    QCOMPARE(batch.problems.size(), 1);
    QCOMPARE(batch.problems.first().line, 2);
    QCOMPARE(batch.problems.first().text,
             QStringLiteral("原員工代號 a002 與第 1 行的原員工代號是同一位員工（A002）..!"));
}

// The database is asked about many codes at once: each answer must still land on its own line,
// across the requests that a long batch takes, and each code must be compared as the column
// compares it (case-insensitively here, trailing blanks ignored, a code longer than the column
// held by no one).
void BatchRenameTest::manyPairsAreEachAskedAsTheColumnCompares()
{
    db_.reset();
    QString script = QStringLiteral("CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(6) CHARACTER SET UTF8 NOT NULL "
                                    "PRIMARY KEY COLLATE UNICODE_CI, EMPLOYEE_NAME VARCHAR(40));\nCOMMIT;\n");
    constexpr int kPairs = 900;
    for (int i = 1; i <= kPairs; ++i)
        script += QStringLiteral("INSERT INTO EMPLOYEE VALUES ('E%1', 'x');\n").arg(i, 4, 10, QChar(u'0'));
    script += QStringLiteral("INSERT INTO EMPLOYEE VALUES ('X0999', 'y');\n");
    ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), script, QStringLiteral("many.fdb"));
    ws_->useConnection(options);
    db_ = std::make_unique<Channels>();

    QByteArray file;
    QStringList expected;
    for (int line = 1; line <= kPairs; ++line) {
        const QString number = QStringLiteral("%1").arg(line, 4, 10, QChar(u'0'));
        // Every 97th line's old code is no one's; every other line asks in lower case.
        const QString old = (line % 97 == 0 ? QStringLiteral("Q")
                             : line % 2     ? QStringLiteral("E")
                                            : QStringLiteral("e")) +
                            number;
        file += (old + QStringLiteral(",N") + number + u'\n').toUtf8();
        if (line % 97 == 0)
            expected << QStringLiteral("%1: 原員工代號 %2 不存在..!").arg(line).arg(old);
    }
    file += "E0001XY,Z0001\n"; // too long for the column: no one holds it
    file += "E0002  ,x0999\n"; // trailing blanks are no part of a code; x0999 is X0999
    expected << QStringLiteral("%1: 原員工代號 E0001XY 不存在..!").arg(kPairs + 1)
             << QStringLiteral("%1: 新員工代號 x0999 已存在於目前資料中..!").arg(kPairs + 2);
    const rename::Batch batch = checkedBatch(file);
    QStringList found;
    for (const rename::PairProblem &problem : batch.problems)
        if (problem.kind != rename::PairProblem::Kind::SameEmployee &&
            problem.kind != rename::PairProblem::Kind::OldTwice)
            found << QStringLiteral("%1: %2").arg(problem.line).arg(problem.text);
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(BatchRenameTest)
#include "batch_rename_test.moc"
