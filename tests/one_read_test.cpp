// A table that holds both code columns is read once for both: the EMPLOYEE_ID pass's read renames
// CHG_USER along in the rows it renames anyway and leaves the other rows of the old code in
// CHG_USER to that column's own pass, by their keys. Every kind of row ends right, past what one
// statement's keys hold; the rows told per table and column are the forecast's; a new code already
// in either column is still found; and where the two columns differ in type, each pass reads its
// own.
#include "db/pause_points.h"
#include "fixture/channels.h"
#include "rename/plan/history_merge.h"
#include "rename/run/dry_run.h"
#include "rename/run/rename_run.h"
#include "workspace.h"

#include <QTest>

#include <memory>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// SALES has every kind of row of A001, and 4,500 more where only CHG_USER holds it: more than one
// statement's keys. WIDE's CHG_USER is wider than its EMPLOYEE_ID.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40), CHG_USER VARCHAR(10));
CREATE TABLE SALES (ID INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE WIDE (ID INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(20));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', 'Ann', 'X001');
INSERT INTO EMPLOYEE VALUES ('X001', 'Xia', 'A001');
INSERT INTO SALES VALUES (1, 'A001', 'A001');
INSERT INTO SALES VALUES (2, 'A001', 'X001');
INSERT INTO SALES VALUES (3, 'X001', 'A001');
INSERT INTO SALES VALUES (4, NULL, 'A001');
INSERT INTO SALES VALUES (5, 'A001', NULL);
INSERT INTO SALES VALUES (6, 'X001', 'X001');
INSERT INTO WIDE VALUES (1, 'A001', 'A001');
INSERT INTO WIDE VALUES (2, 'X001', 'A001');
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN
  WHILE (I < 4500) DO BEGIN INSERT INTO SALES VALUES (100 + :I, 'X001', 'A001'); I = I + 1; END
END^
SET TERM ; ^
)");

const QString kCodes =
    QStringLiteral("SELECT 'E', EMPLOYEE_ID, CHG_USER, COUNT(*) FROM EMPLOYEE GROUP BY 2, 3 UNION ALL "
                   "SELECT 'S', EMPLOYEE_ID, CHG_USER, COUNT(*) FROM SALES GROUP BY 2, 3 UNION ALL "
                   "SELECT 'W', EMPLOYEE_ID, CHG_USER, COUNT(*) FROM WIDE GROUP BY 2, 3 ORDER BY 1, 2, 3");

// The rename's blocks, as sent, for counting the reads of each table.
class RenameBlocks {
  public:
    RenameBlocks()
    {
        db::PausePoints points;
        points.beforeStatement = [this](const QString &, const QByteArray &sql) {
            if (sql.startsWith("EXECUTE BLOCK") && sql.contains("UPDATE "))
                sql_ << sql;
        };
        db::setPausePoints(std::move(points));
    }
    ~RenameBlocks() { db::clearPausePoints(); }
    // The statements that read a table: a key's update reads no more than its row.
    qsizetype readsOf(const QByteArray &table) const
    {
        qsizetype reads = 0;
        for (const QByteArray &sql : sql_)
            reads += sql.count("FROM \"" + table + "\" WHERE");
        return reads;
    }

  private:
    QList<QByteArray> sql_;
};

QString changesText(const QList<rename::TableChange> &changes)
{
    QStringList lines;
    for (const rename::TableChange &change : changes)
        lines << QStringLiteral("%1 %2 %3").arg(change.column, change.table).arg(change.rows);
    return lines.join(u'\n');
}

QString forecastText(const QList<rename::RowsToRename> &counts)
{
    QStringList lines;
    for (const rename::RowsToRename &count : counts)
        lines
            << QStringLiteral("%1 %2 %3").arg(count.column, QString::fromLatin1(count.table).trimmed()).arg(count.rows);
    return lines.join(u'\n');
}

} // namespace

class OneReadTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void everyRowEndsRightAndIsToldAsForecast();
    void aNewCodeAlreadyInEitherColumnIsFound_data();
    void aNewCodeAlreadyInEitherColumnIsFound();

  private:
    std::unique_ptr<FirebirdServer> server_ = serverForTestedEngine();
    std::unique_ptr<Workspace> ws_;
};

void OneReadTest::init()
{
    ws_ = std::make_unique<Workspace>();
    ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), kShop);
    ws_->useConnection(options);
}

void OneReadTest::everyRowEndsRightAndIsToldAsForecast()
{
    Channels channels;
    const QList<rename::RowsToRename> forecast = rename::countRowsToRename(channels, {0, "A001", "N001"});
    rename::RunEnd end;
    qsizetype salesReads = 0, wideReads = 0;
    {
        const RenameBlocks blocks;
        rename::Progress progress;
        end = rename::runRename({{{0, "A001", "N001"}}}, channels, progress);
        salesReads = blocks.readsOf("SALES");
        wideReads = blocks.readsOf("WIDE");
    }
    QVERIFY2(end.committed(), qPrintable(end.detail));
    const QString told = QStringLiteral("EMPLOYEE_ID EMPLOYEE 1\nEMPLOYEE_ID SALES 3\nEMPLOYEE_ID WIDE 1\n"
                                        "CHG_USER EMPLOYEE 1\nCHG_USER SALES 4503\nCHG_USER WIDE 2");
    QCOMPARE(changesText(end.changes), told);
    QCOMPARE(forecastText(forecast), told);
    QCOMPARE(Channels().rows(kCodes),
             (QStringList{"E|N001|X001|1", "E|X001|N001|1", "S||N001|1", "S|N001||1", "S|N001|N001|1", "S|N001|X001|1",
                          "S|X001|N001|4501", "S|X001|X001|1", "W|N001|N001|1", "W|X001|N001|1"}));
    // SALES read once for both columns; WIDE, whose columns differ in type, once by each pass.
    QCOMPARE(salesReads, 1);
    QCOMPARE(wideReads, 2);
}

void OneReadTest::aNewCodeAlreadyInEitherColumnIsFound_data()
{
    QTest::addColumn<QString>("row");    // a row of SALES that holds the new code already
    QTest::addColumn<QString>("merges"); // what the operator is asked about
    QTest::newRow("in EMPLOYEE_ID") << "INSERT INTO SALES VALUES (7, 'N001', 'A001')"
                                    << "EMPLOYEE_ID SALES 1";
    QTest::newRow("in CHG_USER, the row's EMPLOYEE_ID renamed") << "INSERT INTO SALES VALUES (7, 'A001', 'N001')"
                                                                << "CHG_USER SALES 1";
    QTest::newRow("in CHG_USER, the row's EMPLOYEE_ID another's") << "INSERT INTO SALES VALUES (7, 'X001', 'N001')"
                                                                  << "CHG_USER SALES 1";
}

void OneReadTest::aNewCodeAlreadyInEitherColumnIsFound()
{
    QFETCH(QString, row);
    QFETCH(QString, merges);
    Channels channels;
    channels.statements.execute(row);
    const QStringList before = Channels().rows(kCodes);
    QStringList asked;
    const rename::AllowMerge decline = [&](const QList<rename::HistoryMerge> &found) {
        for (const rename::HistoryMerge &merge : found)
            asked << QStringLiteral("%1 %2 %3")
                         .arg(merge.column, QString::fromLatin1(merge.table).trimmed())
                         .arg(merge.rows);
        return false;
    };
    QVERIFY_THROWS_EXCEPTION(rename::MergeDeclined, rename::countRowsToRename(channels, {0, "A001", "N001"}, decline));
    QCOMPARE(asked.join(u'\n'), merges);
    asked.clear();
    rename::Progress progress;
    const rename::RunEnd end = rename::runRename({{{0, "A001", "N001"}}, {}, decline}, channels, progress);
    QCOMPARE(asked.join(u'\n'), merges);
    QVERIFY(end.mergeDeclined);
    QCOMPARE(Channels().rows(kCodes), before);
}

QTEST_GUILESS_MAIN(OneReadTest)
#include "one_read_test.moc"
