// The lookup and statement channels and the transaction scope on an embedded database.
#include "db/db_error.h"
#include "db/lookup_channel.h"
#include "db/statement_channel.h"
#include "db/transaction_scope.h"
#include "error_of.h"
#include "fixture/channels.h"
#include "workspace.h"

#include <QTest>

#include <memory>

using namespace vondal;
using vondal::fixture::Channels;
using vondal::testing::errorOf;
using vondal::testing::Workspace;

namespace {

// Seed of every case; the counts and names expected below come from these rows. The doubled quote
// in O''NEIL is SQL's way of writing one, so the stored code is O'NEIL. LATIN's word is given as
// bytes marked WIN1252, so it does not depend on the encoding the script itself is sent in.
// Changing a row here changes results in several cases at once.
const QString kSchema = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE FIXED_CODES (CODE CHAR(8), NOTE VARCHAR(20));
CREATE TABLE LATIN (WORD VARCHAR(20) CHARACTER SET WIN1252);
CREATE TABLE LIMITED (CODE VARCHAR(10), QTY INTEGER CHECK (QTY >= 0));
CREATE TABLE NUMBERS (N INTEGER, AMOUNT NUMERIC(10,2), D DATE, MEMO BLOB SUB_TYPE TEXT);
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');
INSERT INTO EMPLOYEE VALUES ('O''NEIL', '歐尼爾');
INSERT INTO EMPLOYEE VALUES ('NONAME', NULL);
INSERT INTO EMPLOYEE VALUES ('B002', '林小美');
INSERT INTO FIXED_CODES VALUES ('AB', 'two');
INSERT INTO LATIN VALUES (_WIN1252 x'636166E9');
INSERT INTO LIMITED VALUES ('A001', 1);
INSERT INTO LIMITED VALUES ('A001', 2);
INSERT INTO NUMBERS VALUES (42, 12.50, DATE '2026-12-15', '長備註');
)");

// One bound code; field 0 of the result is the code, field 1 the name. The seed's codes are all
// different, so a lookup finds one row or none.
const QString kFindEmployee = QStringLiteral("SELECT EMPLOYEE_ID, EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = ?");

} // namespace

// Cases act through db_ and use other_ as the witness: what other_ can read has really been
// committed, while db_ would also see its own open transaction. A case that needs different
// settings writes them through ws_ and then makes a local Channels, leaving db_ as it was.
class EmbeddedChannelsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees what the one before it changed.
    void init();
    void lookupFindsByBoundCode_data();
    void lookupFindsByBoundCode();
    void emptyResultIsAtEndAtOnce();
    void cursorStaysOnLastRowPastTheEnd();
    void fixedWidthTextKeepsOrTrimsBlanks();
    void nonTextColumnsArriveAsText();
    void tooLongValueFindsNothing_data();
    void tooLongValueFindsNothing();
    void characterOutsideCodePageIsRefusedBeforeSending();
    void serverCharSetConvertsText();
    void serverCharSetNames_data();
    void serverCharSetNames();
    void isolationAndCommitRetain_data();
    void isolationAndCommitRetain();
    void blobLongerThanOneSegmentArrivesWhole();
    void statementCommitsByItselfAndCountsRows();
    void statementNeverCutsATooLongValue();
    void scopeCommitsTogether();
    void scopeRollsBackEveryStatementAfterFailure();
    void emptyStatementText();

  private:
    // Declared first and so destroyed last: both connections below are gone before the workspace
    // is.
    Workspace ws_;
    // Kept so that init() can make the database again in the same place and cases can connect to
    // it with options of their own.
    QString database_;
    // A pointer, because the connection has to be dropped before the database is made anew and
    // built again only after the settings are written.
    std::unique_ptr<Channels> db_;
    std::unique_ptr<Channels> other_; // a second connection, as another program would have
};

void EmbeddedChannelsTest::initTestCase()
{
    // Only the place matters from here on: init() fills it again before the first case runs.
    database_ = ws_.makeDatabase(kSchema);
}

void EmbeddedChannelsTest::init()
{
    // Both connections end before the database is made again under them; one left open would still
    // be attached to the old one.
    other_.reset();
    db_.reset();
    fixture::createDatabase(database_, kSchema); // every case starts from the same data
    fixture::ConnectionOptions options;
    options.database = database_;
    // The settings come before the channels that are to use them. Every case with its own options
    // keeps this order.
    ws_.useConnection(options);
    db_ = std::make_unique<Channels>();
    other_ = std::make_unique<Channels>();
}

void EmbeddedChannelsTest::lookupFindsByBoundCode_data()
{
    QTest::addColumn<QString>("code");
    // Also decides what else is checked: with 0 rows the lookup must be at its end at once, and
    // the name is not compared.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::newRow("Big5 name") << QStringLiteral("A001") << 1 << QStringLiteral("陳大文");
    QTest::newRow("apostrophe literally") << QStringLiteral("O'NEIL") << 1 << QStringLiteral("歐尼爾");
    // QCOMPARE takes a null QString and an empty one as equal, so this row asks only that a NULL
    // name reads as no text.
    QTest::newRow("null name is empty") << QStringLiteral("NONAME") << 1 << QString();
    // SQL equality pads the shorter text with blanks, so 'A001 ' equals the stored 'A001'. A blank
    // in front, as in the next row, shifts every character and matches nothing.
    QTest::newRow("trailing blank ignored by equality") << QStringLiteral("A001 ") << 1 << QStringLiteral("陳大文");
    QTest::newRow("leading blank is part of the code") << QStringLiteral(" A001") << 0 << QString();
    QTest::newRow("case matters") << QStringLiteral("a001") << 0 << QString();
    // Pasted between quotes, this code would turn the condition into EMPLOYEE_ID = '' OR ''='',
    // true for every row. Bound, it is one odd code that no employee has.
    QTest::newRow("injection stays a value") << QStringLiteral("' OR ''='") << 0 << QString();
    QTest::newRow("empty code") << QString() << 0 << QString();
}

void EmbeddedChannelsTest::lookupFindsByBoundCode()
{
    QFETCH(QString, code);
    QFETCH(int, rows);
    QFETCH(QString, name);
    db_->lookup.lookup(kFindEmployee, {code});
    QCOMPARE(db_->lookup.recordCount(), rows);
    // With a row found the cursor stands on it straight after the lookup, without a call to
    // next().
    QCOMPARE(db_->lookup.eof(), rows == 0);
    if (rows > 0)
        QCOMPARE(db_->lookup.fieldAsString(1), name);
}

void EmbeddedChannelsTest::emptyResultIsAtEndAtOnce()
{
    db_->lookup.lookup(kFindEmployee, {QStringLiteral("Z999")});
    // No rows is still an open result: active() tells that a lookup was made, eof() that it has
    // nothing to read.
    QVERIFY(db_->lookup.active());
    QCOMPARE(db_->lookup.recordCount(), 0);
    QVERIFY(db_->lookup.eof());
}

void EmbeddedChannelsTest::cursorStaysOnLastRowPastTheEnd()
{
    db_->lookup.lookup(
        QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID IN ('A001','B002') ORDER BY 1"));
    QCOMPARE(db_->lookup.recordCount(), 2);
    QCOMPARE(db_->lookup.fieldAsString(0), QStringLiteral("A001"));
    db_->lookup.next();
    QVERIFY(!db_->lookup.eof());
    QCOMPARE(db_->lookup.fieldAsString(0), QStringLiteral("B002"));
    // This step leaves the second and last row. Only eof() changes; the fields go on reading B002,
    // so a loop that watched the fields instead of eof() would take the last row twice.
    db_->lookup.next();
    QVERIFY(db_->lookup.eof());
    QCOMPARE(db_->lookup.fieldAsString(0), QStringLiteral("B002"));
}

void EmbeddedChannelsTest::fixedWidthTextKeepsOrTrimsBlanks()
{
    db_->lookup.lookup(QStringLiteral("SELECT CODE, NOTE FROM FIXED_CODES"));
    // CHAR(8) fills 'AB' up with six blanks, and they are kept by default.
    QCOMPARE(db_->lookup.fieldAsString(0), QStringLiteral("AB      "));
    QCOMPARE(db_->lookup.fieldAsString(1), QStringLiteral("two"));

    fixture::ConnectionOptions options;
    options.database = database_;
    options.trimChar = true;
    ws_.useConnection(options);
    // A new connection, since db_ was opened in this case before trimChar was set.
    Channels trimming;
    trimming.lookup.lookup(QStringLiteral("SELECT CODE FROM FIXED_CODES"));
    QCOMPARE(trimming.lookup.fieldAsString(0), QStringLiteral("AB"));
}

void EmbeddedChannelsTest::nonTextColumnsArriveAsText()
{
    db_->lookup.lookup(QStringLiteral("SELECT N, AMOUNT, D, MEMO, CAST(NULL AS INTEGER) FROM NUMBERS"));
    QCOMPARE(db_->lookup.fieldAsString(0), QStringLiteral("42"));
    // NUMERIC(10,2) keeps its two decimals as text: 12.50, not 12.5.
    QCOMPARE(db_->lookup.fieldAsString(1), QStringLiteral("12.50"));
    QCOMPARE(db_->lookup.fieldAsString(2), QStringLiteral("2026-12-15"));
    QCOMPARE(db_->lookup.fieldAsString(3), QStringLiteral("長備註"));
    QCOMPARE(db_->lookup.fieldAsString(4), QString());
}

void EmbeddedChannelsTest::tooLongValueFindsNothing_data()
{
    QTest::addColumn<QString>("code");
    // Eleven characters for a VARCHAR(10).
    QTest::newRow("one over") << QStringLiteral("A001A001A00");
    QTest::newRow("far over") << QStringLiteral("A001A001A001A001");
    QTest::newRow("20000 characters") << QString(20000, u'X');
    // Longer than any message can carry: the client's limit, which must not surface as an error.
    QTest::newRow("40000 characters") << QString(40000, u'X');
    // Two bytes each in windows-950, so 40,000 bytes: the size of the row above from half the
    // characters.
    QTest::newRow("20000 double-byte characters") << QString(20000, u'陳');
    // Six characters would fit the column's ten; their twelve bytes do not. This row is over only
    // when bytes are counted.
    QTest::newRow("double-byte over") << QStringLiteral("陳大文陳大文");
}

// A value too long for the column cannot equal anything stored in it, so a lookup answers with no
// rows. Writing such a value is an error instead: see statementNeverCutsATooLongValue().
void EmbeddedChannelsTest::tooLongValueFindsNothing()
{
    QFETCH(QString, code);
    db_->lookup.lookup(kFindEmployee, {code});
    QCOMPARE(db_->lookup.recordCount(), 0);
    QVERIFY(db_->lookup.eof());
}

void EmbeddedChannelsTest::characterOutsideCodePageIsRefusedBeforeSending()
{
    // The message has to name both the character and the code page that lacks it, so that an
    // operator can tell which part of the input to change.
    const QString message = errorOf([&] { db_->lookup.lookup(kFindEmployee, {QStringLiteral("A\U0001F600")}); });
    QVERIFY2(message.contains(QStringLiteral("U+1F600")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("windows-950")), qPrintable(message));

    // The same refusal on the statement channel, where a substituted character would be stored as
    // somebody's new code.
    const QString update = errorOf([&] {
        db_->statements.execute(QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_ID = ? WHERE EMPLOYEE_ID = ?"),
                                {QStringLiteral("A\u0100"), QStringLiteral("A001")});
    });
    QVERIFY2(update.contains(QStringLiteral("U+0100")), qPrintable(update));
    // Read on the other connection: A001 is still there, so the refused update changed nothing.
    other_->lookup.lookup(kFindEmployee, {QStringLiteral("A001")});
    QCOMPARE(other_->lookup.recordCount(), 1);
}

void EmbeddedChannelsTest::serverCharSetConvertsText()
{
    fixture::ConnectionOptions options;
    options.database = database_;
    options.serverCharSet = QStringLiteral("UTF8");
    ws_.useConnection(options);
    Channels utf8;
    // The conversion is needed both ways: é is one byte in the WIN1252 column and two in UTF-8.
    // Without it on the bound value the row would not be found, and without it on the result the
    // word would not read back.
    utf8.lookup.lookup(QStringLiteral("SELECT WORD FROM LATIN WHERE WORD = ?"), {QStringLiteral("café")});
    QCOMPARE(utf8.lookup.recordCount(), 1);
    QCOMPARE(utf8.lookup.fieldAsString(0), QStringLiteral("café"));
}

void EmbeddedChannelsTest::serverCharSetNames_data()
{
    // value: what the lookup reads, or the error that opening the connection gives.
    QTest::addColumn<QString>("serverCharSet");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("value");
    const QString name = QStringLiteral("SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = 'A001'");
    const QString word = QStringLiteral("SELECT WORD FROM LATIN");
    QTest::newRow("none given") << "" << name << "陳大文";
    QTest::newRow("NONE in lower case") << "none" << name << "陳大文";
    QTest::newRow("BIG_5") << "BIG_5" << name << "陳大文";
    QTest::newRow("UNICODE_FSS") << "UNICODE_FSS" << word << "café";
    QTest::newRow("WIN1252") << "WIN1252" << word << "café";
    QTest::newRow("ISO8859_1") << "ISO8859_1" << word << "café";
    // The whole error text, compared word for word. Its beginning is what sends
    // serverCharSetNames() into its error branch.
    QTest::newRow("unsupported") << "KLINGON" << name << "不支援的 ServerCharSet: 'KLINGON'";
}

void EmbeddedChannelsTest::serverCharSetNames()
{
    QFETCH(QString, serverCharSet);
    QFETCH(QString, query);
    QFETCH(QString, value);
    fixture::ConnectionOptions options;
    options.database = database_;
    options.serverCharSet = serverCharSet;
    ws_.useConnection(options);
    Channels channels;
    QStringList rows;
    // The connection is opened by this first query, so a character set that is refused shows up
    // here.
    const QString error = errorOf([&] { rows = channels.rows(query); });
    // Rows that expect an error are told apart by this prefix alone; one with a different wording
    // would be compared as data.
    if (value.startsWith(QStringLiteral("不支援"))) {
        QCOMPARE(error, value);
        QVERIFY(!channels.connection.connected());
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(rows, QStringList{value});
    }
}

void EmbeddedChannelsTest::isolationAndCommitRetain_data()
{
    // Whether a lookup sees what another connection committed after this one's first lookup.
    QTest::addColumn<QString>("isolation");
    QTest::addColumn<bool>("commitRetain");
    QTest::addColumn<bool>("seesLaterCommit");
    QTest::newRow("read committed") << "ReadCommited" << false << true;
    QTest::newRow("read committed, context kept") << "ReadCommited" << true << true;
    // Without a kept context the second lookup runs in a new transaction with a new snapshot, so
    // even repeatable read sees the later commit.
    QTest::newRow("repeatable read") << "RepeatableRead" << false << true;
    // The kept context is one snapshot: later commits of others stay unseen.
    QTest::newRow("repeatable read, context kept") << "RepeatableRead" << true << false;
}

void EmbeddedChannelsTest::isolationAndCommitRetain()
{
    QFETCH(QString, isolation);
    QFETCH(bool, commitRetain);
    QFETCH(bool, seesLaterCommit);
    other_->connection.open(); // with the usual settings, before they change for this case
    fixture::ConnectionOptions options;
    options.database = database_;
    options.isolation = isolation;
    options.commitRetain = commitRetain;
    ws_.useConnection(options);
    Channels channels;
    const QString count = QStringLiteral("SELECT COUNT(*) FROM LIMITED WHERE CODE = 'A001'");
    // The first lookup matters beyond its count: where the context is kept, it fixes the snapshot
    // the second one reads from.
    QCOMPARE(channels.rows(count), QStringList{"2"});
    // Moves one of the two A001 rows away, so the count is 1 for a lookup that sees the commit and
    // stays 2 for one that does not.
    other_->statements.execute(QStringLiteral("UPDATE LIMITED SET CODE = 'Z001' WHERE QTY = 1"));
    QCOMPARE(channels.rows(count), QStringList{seesLaterCommit ? "1" : "2"});
    // Its own statements commit whichever way: the other connection sees them.
    channels.statements.execute(
        QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_NAME = 'kept' WHERE EMPLOYEE_ID = 'B002'"));
    QCOMPARE(other_->rows(QStringLiteral("SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = 'B002'")),
             QStringList{"kept"});
}

void EmbeddedChannelsTest::blobLongerThanOneSegmentArrivesWhole()
{
    // Far longer than the driver's 32 KiB reads, so it arrives in several segments.
    db_->statements.execute(
        QStringLiteral("UPDATE NUMBERS SET MEMO = LPAD(CAST('end' AS BLOB SUB_TYPE TEXT), 100000, '0123456789')"));
    // LPAD puts 99,997 digits before 'end'. If no row came back, value(0) gives an empty string
    // and the size check fails, where an index would be out of range.
    const QString memo = db_->rows(QStringLiteral("SELECT MEMO FROM NUMBERS")).value(0);
    QCOMPARE(memo.size(), 100000);
    QVERIFY(memo.startsWith(QStringLiteral("0123456789")));
    // The start and the end show that the first and last segments are in place, the exact size
    // that none between them is missing or doubled.
    QVERIFY(memo.endsWith(QStringLiteral("end")));
}

void EmbeddedChannelsTest::statementCommitsByItselfAndCountsRows()
{
    const auto changed = db_->statements.execute(QStringLiteral("UPDATE LIMITED SET CODE = ? WHERE CODE = ?"),
                                                 {QStringLiteral("N001"), QStringLiteral("A001")});
    // Both LIMITED rows hold A001, so the count is that of the rows changed, not of statements
    // run.
    QCOMPARE(changed, std::uint64_t(2));
    // No scope was opened and nothing committed by hand, yet the other connection sees both rows.
    other_->lookup.lookup(QStringLiteral("SELECT COUNT(*) FROM LIMITED WHERE CODE = ?"), {QStringLiteral("N001")});
    QCOMPARE(other_->lookup.fieldAsString(0), QStringLiteral("2"));
}

void EmbeddedChannelsTest::statementNeverCutsATooLongValue()
{
    // One over the column's length is the server's to refuse; one over what a message can carry
    // is refused on this side, in the driver's words, never labelled as the server's.
    const struct {
        QString value;
        // Whether the message must carry the server's label; the check below demands its absence
        // as strictly as its presence.
        bool serverText;
    } cases[] = {{QStringLiteral("A0000000009"), true}, {QString(40000, u'9'), false}};
    for (const auto &[value, serverText] : cases) {
        const QString message = errorOf([&] {
            db_->statements.execute(QStringLiteral("UPDATE LIMITED SET CODE = ? WHERE CODE = ?"),
                                    {value, QStringLiteral("A001")});
        });
        QVERIFY2(message.contains(QStringLiteral("truncation"), Qt::CaseInsensitive), qPrintable(message));
        QCOMPARE(message.contains(QStringLiteral("SQL Server Error")), serverText);
    }
    // A value cut to ten characters would have been written and have taken the rows away from
    // A001. Both are still there, so neither attempt changed anything.
    other_->lookup.lookup(QStringLiteral("SELECT COUNT(*) FROM LIMITED WHERE CODE = 'A001'"));
    QCOMPARE(other_->lookup.fieldAsString(0), QStringLiteral("2"));
}

void EmbeddedChannelsTest::scopeCommitsTogether()
{
    {
        // The scope is on the connection that the statement and lookup channels of db_ share, so
        // both updates and the lookup after them belong to one transaction.
        db::TransactionScope scope(db_->connection);
        db_->statements.execute(QStringLiteral("UPDATE LIMITED SET CODE = ? WHERE CODE = ?"),
                                {QStringLiteral("N001"), QStringLiteral("A001")});
        db_->statements.execute(QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_ID = ? WHERE EMPLOYEE_ID = ?"),
                                {QStringLiteral("N001"), QStringLiteral("A001")});
        // Uncommitted work is visible inside the scope only.
        db_->lookup.lookup(kFindEmployee, {QStringLiteral("N001")});
        QCOMPARE(db_->lookup.recordCount(), 1);
        other_->lookup.lookup(kFindEmployee, {QStringLiteral("N001")});
        QCOMPARE(other_->lookup.recordCount(), 0);
        scope.commit();
    }
    other_->lookup.lookup(kFindEmployee, {QStringLiteral("N001")});
    QCOMPARE(other_->lookup.recordCount(), 1);
}

void EmbeddedChannelsTest::scopeRollsBackEveryStatementAfterFailure()
{
    // The scope lives inside the lambda: the exception leaves it and ends the scope before
    // errorOf() hands back the message, so the checks below run after the rollback.
    const QString message = errorOf([&] {
        db::TransactionScope scope(db_->connection);
        db_->statements.execute(QStringLiteral("UPDATE EMPLOYEE SET EMPLOYEE_ID = ? WHERE EMPLOYEE_ID = ?"),
                                {QStringLiteral("N001"), QStringLiteral("A001")});
        db_->statements.execute(QStringLiteral("UPDATE LIMITED SET CODE = ? WHERE CODE = ?"),
                                {QStringLiteral("N001"), QStringLiteral("A001")});
        // Quantities 1 and 2 would become -4 and -3, which the CHECK forbids. The statement
        // throws, so commit() is not reached, with two good updates already made in the scope.
        db_->statements.execute(QStringLiteral("UPDATE LIMITED SET QTY = QTY - 5"));
        scope.commit();
    });
    // The exact opening matters, line break included: the driver's line first, then the server's
    // words behind their label.
    QVERIFY2(message.startsWith(QStringLiteral("dbExpress Error: SQL Error\nSQL Server Error: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("CHECK")), qPrintable(message));
    // The failed scope has ended: another one can open.
    QCOMPARE(errorOf([&] { db::TransactionScope(db_->connection).commit(); }), QString());
    // Each connection shows something different: db_ would still see its own updates if the
    // transaction were open, other_ would see them if they had been committed.
    for (Channels *channels : {db_.get(), other_.get()}) {
        channels->lookup.lookup(QStringLiteral("SELECT COUNT(*) FROM LIMITED WHERE CODE = 'A001' AND QTY > 0"));
        QCOMPARE(channels->lookup.fieldAsString(0), QStringLiteral("2"));
        channels->lookup.lookup(kFindEmployee, {QStringLiteral("A001")});
        QCOMPARE(channels->lookup.recordCount(), 1);
    }
}

void EmbeddedChannelsTest::emptyStatementText()
{
    // Blanks alone count as no statement; the message carries none of the server's label.
    QCOMPARE(errorOf([&] { db_->statements.execute(QStringLiteral("  ")); }),
             QStringLiteral("Unable to execute Query"));
}

QTEST_GUILESS_MAIN(EmbeddedChannelsTest)
#include "embedded_channels_test.moc"
