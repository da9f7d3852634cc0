// The rename on databases that grew beyond the installation's own schema: foreign keys with and
// without a cascade, code columns too short or of another type, UPDATE triggers. Each case is a
// small database differing from a plain shop in one feature, checked row by row afterwards, with
// what the journal and the dry run say about it.
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/recording_form.h"
#include "fixture/synthetic_shop.h"
#include "presented_end.h"
#include "rename/chain/chain_rename.h"
#include "rename/journal/journal.h"
#include "rename/journal/recorded_rename.h"
#include "rename/plan/reference_order.h"
#include "rename/plan/rename_plan.h"
#include "rename/run/dry_run.h"
#include "rename/run/rename_run.h"
#include "workspace.h"

#include <QTest>

#include <deque>
#include <memory>
#include <numeric>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Two employees; SALES names each in one column.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A002', 'Lin');
INSERT INTO EMPLOYEE VALUES ('B001', 'Wu');
INSERT INTO SALES VALUES (1, 'A002', 'B001');
INSERT INTO SALES VALUES (2, 'B001', 'A002');
COMMIT;
)");

const QString kOld = QStringLiteral("A002");
const QString kNew = QStringLiteral("A00009"); // longer than four characters

// Every row of every table, "TABLE: field|field|...", tables by name and rows by their first field.
QStringList everyRow(Channels &db)
{
    QStringList rows;
    const QStringList tables = db.rows(
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString &table : tables)
        for (const QString &row : db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table)))
            rows << table + QStringLiteral(": ") + row;
    return rows;
}

QStringList plainShopRows(const QString &lin, const QString &sale1, const QString &sale2)
{
    return {QStringLiteral("EMPLOYEE: %1|Lin").arg(lin), QStringLiteral("EMPLOYEE: B001|Wu"),
            QStringLiteral("SALES: 1|%1").arg(sale1), QStringLiteral("SALES: 2|%1").arg(sale2)};
}

// A table as one line: "COLUMN TABLE" and what follows it, then its triggers and why pairs were
// left out.
QString tableLine(const QString &columnAndTable, const QStringList &triggers, const QStringList &leftOut)
{
    QString line = columnAndTable;
    if (!triggers.isEmpty())
        line += QStringLiteral(" triggers: ") + triggers.join(QStringLiteral(", "));
    if (!leftOut.isEmpty())
        line += QStringLiteral(" left out: ") + leftOut.join(u' ');
    return line;
}

// Each journal change with its rows: "COLUMN TABLE rows ...".
QStringList changeLines(const QList<rename::JournalRecord::Change> &changes)
{
    QStringList lines;
    for (const rename::JournalRecord::Change &change : changes)
        lines << tableLine(QStringLiteral("%1 %2 %3").arg(change.column, change.table).arg(change.rows),
                           change.triggers, change.leftOut);
    return lines;
}

// The same for the dry run, without the counts (it counts rows holding the code, where a cascade
// has not run yet).
QStringList plannedLines(const QList<rename::RowsToRename> &counts)
{
    QStringList lines;
    for (const rename::RowsToRename &count : counts)
        lines << tableLine(count.column + u' ' + QString::fromUtf8(count.table.trimmed()), count.triggers,
                           count.leftOut);
    return lines;
}

QStringList withoutCounts(const QStringList &changes)
{
    QStringList lines;
    for (const QString &change : changes) {
        QStringList words = change.split(u' ');
        words.removeAt(2);
        lines << words.join(u' ');
    }
    return lines;
}

// Records what the run tells its progress display besides the gauge.
struct ProgressForm : RecordingForm {
    QStringList leftOut;
    void tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons) override
    {
        for (const QString &reason : reasons)
            leftOut << column + u' ' + QString::fromUtf8(table.trimmed()) + QStringLiteral(": ") + reason;
    }
};

} // namespace

class SchemaFeaturesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void renameOnAGrownSchema_data();
    void renameOnAGrownSchema();
    void referenceOrder_data();
    void referenceOrder();
    void eachDatabaseOfAChainHasItsOwnPlan();
    void aChainRefusesWhenOneDatabaseCannotHoldTheCode();
    void manyTablesTakeSeveralRequests();
    void aBatchOverManyTablesTakesSeveralRequests();

  private:
    void useShops(const QStringList &extras);

    std::unique_ptr<FirebirdServer> server_ = serverForTestedEngine();
    std::unique_ptr<Workspace> ws_;
    std::deque<Channels> channels_;
};

void SchemaFeaturesTest::init()
{
    channels_.clear();
    ws_ = std::make_unique<Workspace>();
    qputenv("XDG_STATE_HOME", ws_->path(QStringLiteral("state")).toUtf8());
}

// SHOP1, SHOP2, ...: the plain shop with each extra script run after it; "Vondal" is SHOP1.
void SchemaFeaturesTest::useShops(const QStringList &extras)
{
    QString file;
    for (qsizetype i = 0; i < extras.size(); ++i) {
        const QString name = QStringLiteral("SHOP%1").arg(i + 1);
        ConnectionOptions options;
        ws_->placeDatabase(options, server_.get(), kShop + extras[i], name + QStringLiteral(".fdb"));
        options.section = name;
        file += connectionsFileText(options);
        if (i == 0) {
            options.section = QStringLiteral("Vondal");
            file += connectionsFileText(options);
        }
    }
    writeFile(ws_->connectionsFile(), file.toUtf8());
    pointSettingsAt(ws_->path(QStringLiteral("config")), ws_->connectionsFile());
}

void SchemaFeaturesTest::renameOnAGrownSchema_data()
{
    QTest::addColumn<QString>("extra");   // run after the plain shop
    QTest::addColumn<QString>("outcome"); // the journal's word
    QTest::addColumn<QString>("message"); // part of what the operator reads; empty when renamed
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("rows"); // every row afterwards

    const QStringList renamedShop = plainShopRows(kNew, kNew + QStringLiteral("|B001"), QStringLiteral("B001|") + kNew);
    const QStringList untouchedShop =
        plainShopRows(kOld, kOld + QStringLiteral("|B001"), QStringLiteral("B001|") + kOld);
    const QString attendance = QStringLiteral(
        "CREATE TABLE ATTENDANCE (ID INTEGER NOT NULL PRIMARY KEY, EMPLOYEE_ID VARCHAR(10), CONSTRAINT FK_ATTENDANCE "
        "FOREIGN KEY (EMPLOYEE_ID) REFERENCES EMPLOYEE (EMPLOYEE_ID)%1);\nCOMMIT;\n"
        "INSERT INTO ATTENDANCE VALUES (1, 'A002');\nINSERT INTO ATTENDANCE VALUES (2, 'B001');\n");

    // ATTENDANCE comes before EMPLOYEE by name; its rows take the new code through the cascade.
    QTest::newRow("cascading key from a table named before EMPLOYEE")
        << attendance.arg(QStringLiteral(" ON UPDATE CASCADE")) << "renamed"
        << ""
        << QStringList{"EMPLOYEE_ID EMPLOYEE 1", "EMPLOYEE_ID ATTENDANCE 0", "EMPLOYEE_ID SALES 1", "CHG_USER SALES 1"}
        << QStringList{"ATTENDANCE: 1|" + kNew, "ATTENDANCE: 2|B001"} + renamedShop;
    QTest::newRow("cascading key from a table named after EMPLOYEE")
        << QStringLiteral(
               "CREATE TABLE WAGES (ID INTEGER NOT NULL PRIMARY KEY, EMPLOYEE_ID VARCHAR(10) REFERENCES "
               "EMPLOYEE (EMPLOYEE_ID) ON UPDATE CASCADE);\nCOMMIT;\nINSERT INTO WAGES VALUES (1, 'A002');\n")
        << "renamed"
        << "" << QStringList{"EMPLOYEE_ID EMPLOYEE 1", "EMPLOYEE_ID SALES 1", "EMPLOYEE_ID WAGES 0", "CHG_USER SALES 1"}
        << renamedShop + QStringList{"WAGES: 1|" + kNew};
    // The key forbids the change: refused before anything changes, naming the key, its table and
    // the rows that refer to the old code.
    QTest::newRow("key without a cascade")
        << attendance.arg(QString()) << "refused"
        << QStringLiteral("ATTENDANCE.EMPLOYEE_ID 的外部鍵 FK_ATTENDANCE（ON UPDATE RESTRICT）不隨更新連動，有 1 "
                          "筆資料參照原員工代號，更新會失敗..!")
        << QStringList{} << QStringList{"ATTENDANCE: 1|A002", "ATTENDANCE: 2|B001"} + untouchedShop;
    // The supervisor's code is renamed in the subordinates' rows by the table's own cascade.
    QTest::newRow("self-referencing table")
        << QStringLiteral("ALTER TABLE EMPLOYEE ADD SUPERVISOR_ID VARCHAR(10) REFERENCES EMPLOYEE (EMPLOYEE_ID) ON "
                          "UPDATE CASCADE;\nCOMMIT;\nUPDATE EMPLOYEE SET SUPERVISOR_ID = 'A002' WHERE EMPLOYEE_ID = "
                          "'B001';\n")
        << "renamed"
        << "" << QStringList{"EMPLOYEE_ID EMPLOYEE 1", "EMPLOYEE_ID SALES 1", "CHG_USER SALES 1"}
        << QStringList{"EMPLOYEE: " + kNew + "|Lin|", "EMPLOYEE: B001|Wu|" + kNew, "SALES: 1|" + kNew + "|B001",
                       "SALES: 2|B001|" + kNew};
    QTest::newRow("short column without the old code")
        << QStringLiteral("CREATE TABLE AUDIT_OLD (ID INTEGER, EMPLOYEE_ID VARCHAR(4));\nCOMMIT;\n"
                          "INSERT INTO AUDIT_OLD VALUES (1, 'B001');\n")
        << "renamed"
        << ""
        << QStringList{"EMPLOYEE_ID AUDIT_OLD 0 left out: VARCHAR(4) 容不下新員工代號 A00009，也沒有資料使用原員工代號 "
                       "A002，略過..!",
                       "EMPLOYEE_ID EMPLOYEE 1", "EMPLOYEE_ID SALES 1", "CHG_USER SALES 1"}
        << QStringList{"AUDIT_OLD: 1|B001"} + renamedShop;
    QTest::newRow("short column with the old code")
        << QStringLiteral("CREATE TABLE AUDIT_OLD (ID INTEGER, EMPLOYEE_ID VARCHAR(4));\nCOMMIT;\n"
                          "INSERT INTO AUDIT_OLD VALUES (1, 'A002');\n")
        << "refused"
        << QStringLiteral(
               "AUDIT_OLD.EMPLOYEE_ID 是 VARCHAR(4)，有資料使用原員工代號 A002，卻容不下新員工代號 A00009..!\n"
               "未更新任何資料..!")
        << QStringList{} << QStringList{"AUDIT_OLD: 1|A002"} + untouchedShop;
    QTest::newRow("column shorter than the old code")
        << QStringLiteral("CREATE TABLE OLD_LOG (ID INTEGER, CHG_USER CHAR(3));\nCOMMIT;\n"
                          "INSERT INTO OLD_LOG VALUES (1, 'A00');\n")
        << "renamed"
        << ""
        << QStringList{"EMPLOYEE_ID EMPLOYEE 1", "EMPLOYEE_ID SALES 1",
                       "CHG_USER OLD_LOG 0 left out: CHAR(3) 容不下原員工代號 A002，略過..!", "CHG_USER SALES 1"}
        << QStringList{renamedShop.mid(0, 2) + QStringList{"OLD_LOG: 1|A00"} + renamedShop.mid(2)};
    QTest::newRow("integer column")
        << QStringLiteral("CREATE TABLE LEGACY (ID INTEGER, EMPLOYEE_ID INTEGER);\nCOMMIT;\n"
                          "INSERT INTO LEGACY VALUES (1, 42);\n")
        << "renamed"
        << ""
        << QStringList{"EMPLOYEE_ID EMPLOYEE 1",
                       "EMPLOYEE_ID LEGACY 0 left out: INTEGER 容不下原員工代號 A002，略過..!", "EMPLOYEE_ID SALES 1",
                       "CHG_USER SALES 1"}
        << QStringList{renamedShop.mid(0, 2) + QStringList{"LEGACY: 1|42"} + renamedShop.mid(2)};
    // The trigger stamps every row the rename changes, in both passes: SALES 2 no longer names
    // anyone it named. The tool cannot prevent it; it says which trigger ran.
    QTest::newRow("stamping trigger")
        << QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER SALES_STAMP FOR SALES BEFORE UPDATE AS BEGIN NEW.CHG_USER = "
                          "'ADMIN'; END^\nCREATE TRIGGER SALES_AUDIT FOR SALES AFTER INSERT OR UPDATE OR DELETE AS "
                          "BEGIN END^\nCREATE TRIGGER SALES_OFF FOR SALES INACTIVE BEFORE UPDATE AS BEGIN END^\n"
                          "SET TERM ; ^\n")
        << "renamed"
        << ""
        << QStringList{"EMPLOYEE_ID EMPLOYEE 1",
                       "EMPLOYEE_ID SALES 1 triggers: SALES_STAMP (before), SALES_AUDIT (after)",
                       "CHG_USER SALES 1 triggers: SALES_STAMP (before), SALES_AUDIT (after)"}
        << plainShopRows(kNew, kNew + QStringLiteral("|ADMIN"), QStringLiteral("B001|ADMIN"));
}

void SchemaFeaturesTest::renameOnAGrownSchema()
{
    QFETCH(QString, extra);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, rows);
    useShops({extra});
    Channels &db = channels_.emplace_back();

    // The dry run plans what the rename does, or refuses as it does.
    QStringList planned;
    QString dryRefusal;
    try {
        planned = plannedLines(rename::countRowsToRename(db, rename::CodePair{0, kOld, kNew}));
    } catch (const rename::SchemaRefusal &refusal) {
        dryRefusal = refusal.message();
    } catch (const db::DbError &error) {
        QFAIL(qPrintable(QStringLiteral("the dry run failed: ") + error.message()));
    }

    ProgressForm form;
    // told apart through the journal's record below
    (void)rename::runRecordedRename({{{0, kOld, kNew}}}, db, form);
    const QList<rename::JournalRecord> records = rename::lastJournalRecords(1);
    QCOMPARE(records.size(), 1);
    const rename::JournalRecord &record = records.first();
    QCOMPARE(rename::journalWord(record.outcome), outcome);
    QVERIFY2(record.detail.contains(message), qPrintable(record.detail));
    QCOMPARE(changeLines(record.changes), changes);
    QCOMPARE(everyRow(db), rows);

    if (outcome == QStringLiteral("refused")) {
        QCOMPARE(dryRefusal, record.detail);
    } else if (outcome == QStringLiteral("renamed")) {
        QCOMPARE(planned, withoutCounts(changes));
        // What the journal says was left out, the progress said as it went.
        QStringList leftOut;
        for (const QString &change : changes)
            if (const qsizetype at = change.indexOf(QStringLiteral(" left out: ")); at >= 0)
                leftOut << withoutCounts({change.left(at)}).first() + QStringLiteral(": ") + change.mid(at + 11);
        QCOMPARE(form.leftOut, leftOut);
    }
}

void SchemaFeaturesTest::referenceOrder_data()
{
    QTest::addColumn<QStringList>("tables");     // in name order
    QTest::addColumn<QStringList>("references"); // "REFERRING>REFERRED"
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no keys") << QStringList{"A", "B", "C"} << QStringList{} << QStringList{"A", "B", "C"};
    QTest::newRow("referred table named last")
        << QStringList{"A", "B", "EMPLOYEE"} << QStringList{"A>EMPLOYEE", "B>EMPLOYEE"}
        << QStringList{"EMPLOYEE", "A", "B"};
    QTest::newRow("chain of keys") << QStringList{"A", "B", "C"} << QStringList{"A>B", "B>C"}
                                   << QStringList{"C", "B", "A"};
    QTest::newRow("self reference") << QStringList{"A", "B"} << QStringList{"A>A"} << QStringList{"A", "B"};
    QTest::newRow("table outside the pass")
        << QStringList{"A", "B"} << QStringList{"A>EMPLOYEE"} << QStringList{"A", "B"};
    // B and C refer to each other: they keep their name order, and A, which refers to B, waits
    // for B alone.
    QTest::newRow("cycle") << QStringList{"A", "B", "C", "D"} << QStringList{"A>B", "B>C", "C>B"}
                           << QStringList{"B", "A", "C", "D"};
}

void SchemaFeaturesTest::referenceOrder()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, references);
    QFETCH(QStringList, expected);
    QList<rename::TableColumn> columns;
    for (const QString &table : tables)
        columns.append({table.toLatin1().leftJustified(31, ' '), {}}); // padded, as the catalog gives names
    QList<rename::CodeReference> keys;
    for (const QString &reference : references)
        keys.append({reference.section(u'>', 0, 0).toLatin1(), reference.section(u'>', 1).toLatin1()});
    QStringList ordered;
    for (const rename::TableColumn &column : rename::orderedByReferences(columns, rename::CodeColumn::EmployeeId, keys))
        ordered << QString::fromLatin1(column.table.trimmed());
    QCOMPARE(ordered, expected);
}

// SHOP1 needs its cascade's order, SHOP2 leaves its integer column out: both are renamed.
void SchemaFeaturesTest::eachDatabaseOfAChainHasItsOwnPlan()
{
    useShops(
        {QStringLiteral("CREATE TABLE ATTENDANCE (ID INTEGER, EMPLOYEE_ID VARCHAR(10) REFERENCES EMPLOYEE "
                        "(EMPLOYEE_ID) ON UPDATE CASCADE);\nCOMMIT;\nINSERT INTO ATTENDANCE VALUES (1, 'A002');\n"),
         QStringLiteral("CREATE TABLE LEGACY (ID INTEGER, EMPLOYEE_ID INTEGER);\nCOMMIT;\n"
                        "INSERT INTO LEGACY VALUES (1, 42);\n")});
    QList<rename::ChainMember> members{{QStringLiteral("SHOP1"), &channels_.emplace_back(QStringLiteral("SHOP1"))},
                                       {QStringLiteral("SHOP2"), &channels_.emplace_back(QStringLiteral("SHOP2"))}};
    ProgressForm form;
    if (const rename::RunEnd end = rename::runRecordedChainRename(members, {{0, kOld, kNew}}, form);
        end.outcome != rename::Outcome::Renamed)
        QFAIL(qPrintable(end.detail));
    QCOMPARE(form.leftOut, QStringList{"EMPLOYEE_ID LEGACY: INTEGER 容不下原員工代號 A002，略過..!"});
    QCOMPARE(everyRow(channels_[0]),
             QStringList{"ATTENDANCE: 1|" + kNew} +
                 plainShopRows(kNew, kNew + QStringLiteral("|B001"), QStringLiteral("B001|") + kNew));
    const QStringList renamedShop = plainShopRows(kNew, kNew + QStringLiteral("|B001"), QStringLiteral("B001|") + kNew);
    QCOMPARE(everyRow(channels_[1]), renamedShop.mid(0, 2) + QStringList{"LEGACY: 1|42"} + renamedShop.mid(2));
    const rename::JournalRecord record = rename::lastJournalRecords(1).value(0);
    QCOMPARE(rename::journalWord(record.outcome), QStringLiteral("renamed"));
    QStringList shop2;
    for (const rename::JournalRecord::Change &change : record.changes)
        if (change.database == QStringLiteral("SHOP2") && !change.leftOut.isEmpty())
            shop2 << change.table;
    QCOMPARE(shop2, QStringList{"LEGACY"});
}

// SHOP2's short column holds the old code: neither database changes, and the refusal names SHOP2.
void SchemaFeaturesTest::aChainRefusesWhenOneDatabaseCannotHoldTheCode()
{
    useShops({QString(), QStringLiteral("CREATE TABLE AUDIT_OLD (ID INTEGER, EMPLOYEE_ID VARCHAR(4));\nCOMMIT;\n"
                                        "INSERT INTO AUDIT_OLD VALUES (1, 'A002');\n")});
    QList<rename::ChainMember> members{{QStringLiteral("SHOP1"), &channels_.emplace_back(QStringLiteral("SHOP1"))},
                                       {QStringLiteral("SHOP2"), &channels_.emplace_back(QStringLiteral("SHOP2"))}};
    const QStringList before1 = everyRow(channels_[0]), before2 = everyRow(channels_[1]);
    ProgressForm form;
    QString refusal;
    if (const rename::RunEnd end = rename::runChainRename(members, {{0, kOld, kNew}}, QStringLiteral("run-1"), form);
        end.outcome == rename::Outcome::Refused && end.problems.isEmpty())
        refusal = end.detail;
    else
        QFAIL(qPrintable(QStringLiteral("not refused: ") + end.detail));
    QCOMPARE(refusal,
             QStringLiteral("SHOP2: AUDIT_OLD.EMPLOYEE_ID 是 VARCHAR(4)，有資料使用原員工代號 A002，卻容不下新員工"
                            "代號 A00009..!\n未更新任何資料..!"));
    QCOMPARE(everyRow(channels_[0]), before1);
    QCOMPARE(everyRow(channels_[1]), before2);
}

// 300 tables: more statements than one request may hold (the server compiles at most 256
// contexts into one), so each pass and the dry run take several; every table is counted and
// renamed all the same.
void SchemaFeaturesTest::manyTablesTakeSeveralRequests()
{
    ShopShape shape;
    shape.tables = 300;
    shape.rows = 4;
    shape.oldCodeEvery = 2;
    ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), syntheticShopScript(shape), QStringLiteral("many.fdb"));
    ws_->useConnection(options);
    Channels &db = channels_.emplace_back();
    const rename::CodePair pair{0, shape.oldCode, QStringLiteral("NEW01")};

    // A new code too long for all 601 columns holding the old code: the refusal names a few.
    QString refusal;
    {
        RecordingForm refused;
        const rename::RunEnd end =
            rename::runRename({{{0, shape.oldCode, QStringLiteral("NEW0000000001")}}}, db, refused);
        if (end.outcome == rename::Outcome::Refused && end.problems.isEmpty())
            refusal = end.detail;
    }
    const QStringList lines = refusal.split(u'\n');
    QCOMPARE(lines.size(), 10);
    QVERIFY2(lines.first().startsWith(QStringLiteral("EMPLOYEE.EMPLOYEE_ID 是 VARCHAR(10)")),
             qPrintable(lines.first()));
    QCOMPARE(lines.mid(8), (QStringList{"另有 593 個欄位也是如此..!", "未更新任何資料..!"}));

    const QList<rename::RowsToRename> counted = rename::countRowsToRename(db, pair);
    QCOMPARE(counted.size(), 2 * shape.tables + 1); // EMPLOYEE has no CHG_USER
    qint64 total = 0;
    for (const rename::RowsToRename &count : counted)
        total += count.rows;
    // Rows 0 and 2 hold the old code in EMPLOYEE_ID, rows 1 and 3 in CHG_USER; and EMPLOYEE's row.
    QCOMPARE(total, 4 * shape.tables + 1);

    struct Counting : RecordingForm {
        QList<quint64> rows;
        void tableRenamed(const QString &, const QByteArray &, quint64 changed) override { rows << changed; }
    } form;
    (void)rename::runRename({{pair}}, db, form);
    QCOMPARE(form.rows.size(), 2 * shape.tables + 1);
    QCOMPARE(std::accumulate(form.rows.begin(), form.rows.end(), quint64(0)), quint64(total));
    QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPLOYEE_ID = 'NEW01' AND CHG_USER = 'NEW01'")
                         .arg(tableName(shape.tables))),
             QStringList{"0"});
    QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPLOYEE_ID = 'NEW01' OR CHG_USER = 'NEW01'")
                         .arg(tableName(shape.tables))),
             QStringList{"4"});
}

// The same for a batch: its codes travel as lists, which take the server more contexts per table
// than a single pair's (and a forecast fewer than a rename), so its blocks hold other numbers of
// tables; each is filled to what the server compiles.
void SchemaFeaturesTest::aBatchOverManyTablesTakesSeveralRequests()
{
    ShopShape shape;
    shape.tables = 300;
    shape.rows = 4;
    shape.oldCodeEvery = 2;
    shape.batchCodes = 2;
    ConnectionOptions options;
    ws_->placeDatabase(options, server_.get(), syntheticShopScript(shape), QStringLiteral("many-batch.fdb"));
    ws_->useConnection(options);
    Channels &db = channels_.emplace_back();
    const QList<rename::CodePair> pairs{{0, batchOldCode(1), QStringLiteral("N1")},
                                        {1, batchOldCode(2), QStringLiteral("N2")}};

    const QList<rename::RowsToRename> counted = rename::countRowsToRename(db, pairs);
    QCOMPARE(counted.size(), 2 * shape.tables + 1);
    qint64 total = 0;
    for (const rename::RowsToRename &count : counted)
        total += count.rows;
    // Each code column holds a batch's old code on two rows of four; EMPLOYEE holds both codes.
    QCOMPARE(total, 4 * shape.tables + 2);

    struct Counting : RecordingForm {
        QList<quint64> rows;
        void tableRenamed(const QString &, const QByteArray &, quint64 changed) override { rows << changed; }
    } form;
    if (const QString failure = failureOf(rename::runRename(batchRequest(pairs), db, form)); !failure.isEmpty())
        QFAIL(qPrintable(failure));
    QCOMPARE(form.rows.size(), 2 * shape.tables + 1);
    QCOMPARE(std::accumulate(form.rows.begin(), form.rows.end(), quint64(0)), quint64(total));
    for (const int t : {1, shape.tables})
        QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPLOYEE_ID IN ('N1', 'N2') OR CHG_USER IN "
                                        "('N1', 'N2')")
                             .arg(tableName(t))),
                 QStringList{"4"});
}

QTEST_GUILESS_MAIN(SchemaFeaturesTest)
#include "schema_features_test.moc"
