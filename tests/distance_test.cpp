// The rename over a distance: a server on loopback behind a relay that delays each direction, as
// a shop's server at the other end of a VPN. Each mode ends with every row renamed and each
// table's count right, and its round trips do not grow with the number of tables.
#include "db/at_once.h"
#include "db/db_error.h"
#include "fixture/channels.h"
#include "fixture/database_fixture.h"
#include "fixture/recording_form.h"
#include "fixture/synthetic_shop.h"
#include "fixture/tcp_relay.h"
#include "presented_end.h"
#include "rename/chain/chain_rename.h"
#include "rename/request/batch.h"
#include "rename/run/dry_run.h"
#include "rename/run/rename_run.h"
#include "server_test_main.h"
#include "workspace.h"

#include <QMap>

#include <deque>
#include <memory>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Each direction's delay: a round trip of 10 ms.
constexpr std::chrono::milliseconds kDelay(5);
constexpr int kRows = 20;

// Records each table's count, per database.
struct CountingForm : RecordingForm {
    QString database;
    QMap<QString, quint64> renamed; // "DATABASE COLUMN TABLE" -> rows
    void databaseBegun(const QString &name) override { database = name; }
    void tableRenamed(const QString &column, const QByteArray &table, quint64 rows) override
    {
        renamed[database + u' ' + column + u' ' + QString::fromUtf8(table.trimmed())] = rows;
    }
};

} // namespace

class DistanceTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void roundTripsDoNotGrowWithTables_data();
    void roundTripsDoNotGrowWithTables();
    void batchKeepsEachColumnsComparisons();
    void batchChecksDoNotPayPerPair();
    void chainRoundTripsDoNotGrowWithMembers();

  private:
    // The milliseconds a chain of that many members takes, every one on the test's server behind
    // one relay that delays each direction by `delay`. Negative when the run failed.
    long long chainRoundTrips(int members, std::chrono::milliseconds delay);
    // The round trips of one run over shops of that many tables each; checks its outcome.
    long long runOver(const QString &mode, int tables);

    Workspace ws_;
    FirebirdServer server_;
};

void DistanceTest::initTestCase()
{
    QVERIFY(server_.start());
}

void DistanceTest::roundTripsDoNotGrowWithTables_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("single rename") << "single";
    QTest::newRow("batch") << "batch";
    QTest::newRow("dry run") << "dry run";
    QTest::newRow("chain of two databases") << "chain";
}

long long DistanceTest::runOver(const QString &mode, int tables)
{
    ShopShape shape;
    shape.tables = tables;
    shape.rows = kRows;
    shape.oldCodeEvery = 4;
    if (mode == QStringLiteral("batch"))
        shape.batchCodes = 3;
    const QStringList names =
        mode == QStringLiteral("chain") ? QStringList{"SHOP1", "SHOP2"} : QStringList{QStringLiteral("Vondal")};
    TcpRelay relay(server_.port(), kDelay);
    QString file;
    for (const QString &name : names) {
        ConnectionOptions options;
        options.section = name;
        options.database = QStringLiteral("127.0.0.1/%1:%2")
                               .arg(relay.port())
                               .arg(ws_.makeServedDatabase(server_, syntheticShopScript(shape),
                                                           QStringLiteral("%1-%2-%3.fdb").arg(mode, name).arg(tables)));
        options.password = FirebirdServer::password();
        options.serverCharSet = QStringLiteral("BIG_5");
        file += connectionsFileText(options);
    }
    writeFile(ws_.connectionsFile(), file.toUtf8());
    pointSettingsAt(ws_.path(QStringLiteral("config")), ws_.connectionsFile());

    QList<rename::CodePair> pairs;
    if (shape.batchCodes > 0)
        for (int i = 1; i <= shape.batchCodes; ++i)
            pairs.append({i, batchOldCode(i), QStringLiteral("N%1").arg(i)});
    else
        pairs.append({0, shape.oldCode, QStringLiteral("NEW01")});

    std::deque<Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &name : names)
        members.append({name, &channels.emplace_back(name)});
    CountingForm form;
    QList<rename::RowsToRename> counted;
    const long long before = relay.requests();
    rename::RunEnd end;
    if (mode == QStringLiteral("single"))
        end = rename::runRename({pairs}, channels.front(), form);
    else if (mode == QStringLiteral("batch"))
        end = rename::runRename(batchRequest(pairs), channels.front(), form);
    else if (mode == QStringLiteral("dry run"))
        end = rename::endOf([&] { counted = rename::countRowsToRename(channels.front(), pairs.first()); });
    else
        end = rename::runChainRename(members, pairs, QStringLiteral("distance-%1").arg(tables), form);
    if (const QString failure = failureOf(end); !failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return -1;
    }
    for (Channels &db : channels)
        db.connection.close(); // its detach is the run's last request
    const long long requests = relay.requests() - before;

    // Every code column of every table holds the old codes on every fourth row, offset by one
    // in the other column: each statement renames, or the dry run counts, a quarter of the rows.
    const quint64 perColumn = kRows / shape.oldCodeEvery;
    if (mode == QStringLiteral("dry run")) {
        if (counted.size() != 2 * tables + 1) // EMPLOYEE has no CHG_USER
            return -2;
        for (const rename::RowsToRename &count : counted)
            if (count.table.trimmed() != "EMPLOYEE" && count.rows != static_cast<qint64>(perColumn))
                return -3;
        return requests;
    }
    for (const QString &name : names) {
        const QString prefix = names.size() > 1 ? name : QString();
        for (int t = 1; t <= tables; ++t)
            for (const char *column : {"EMPLOYEE_ID", "CHG_USER"})
                if (form.renamed.value(prefix + u' ' + QLatin1String(column) + u' ' + tableName(t), 99) != perColumn) {
                    qWarning("%s %s %s: %llu rows", qPrintable(name), column, qPrintable(tableName(t)),
                             form.renamed.value(prefix + u' ' + QLatin1String(column) + u' ' + tableName(t), 99));
                    return -4;
                }
        Channels check(name);
        const QStringList left = check.rows(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMPLOYEE_ID STARTING WITH 'B0' OR CHG_USER STARTING WITH "
                           "'B0' OR EMPLOYEE_ID = 'OLD01' OR CHG_USER = 'OLD01'")
                .arg(tableName(tables)));
        if (left != QStringList{"0"})
            return -5;
    }
    return requests;
}

void DistanceTest::roundTripsDoNotGrowWithTables()
{
    QFETCH(QString, mode);
    const long long some = runOver(mode, 20);
    const long long twice = runOver(mode, 40);
    qInfo("%s: %lld round trips over 20 tables, %lld over 40", qPrintable(mode), some, twice);
    QVERIFY2(some > 0 && twice > 0, "the run failed or its counts were wrong (see the warning above)");
    // Twenty more tables per database cost nothing more: one request per table would add forty.
    // The blocks' sizes are learned from how long the first ones took, so a run may take a block
    // (two round trips) more than another, and counts vary by one between runs.
    QVERIFY2(twice <= some + 4, qPrintable(QStringLiteral("%1 round trips, then %2").arg(some).arg(twice)));
}

// Over a distance a batch goes in blocks (where a request costs nothing it goes statement by
// statement): each column's own comparison holds there too. CHAR pads, Big5 is converted, a
// case-insensitive column finds k001 for K001, and a name with a quote is a name.
void DistanceTest::batchKeepsEachColumnsComparisons()
{
    TcpRelay relay(server_.port(), kDelay);
    ConnectionOptions options;
    options.database = QStringLiteral("127.0.0.1/%1:%2")
                           .arg(relay.port())
                           .arg(ws_.makeServedDatabase(server_, QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE LEDGER (ID INTEGER, EMPLOYEE_ID CHAR(10), CHG_USER VARCHAR(10) CHARACTER SET BIG_5);
CREATE TABLE "SAY ""HI""" (ID INTEGER, EMPLOYEE_ID VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);
COMMIT;
INSERT INTO EMPLOYEE VALUES ('K001', '甲');
INSERT INTO EMPLOYEE VALUES ('陳01', '乙');
INSERT INTO LEDGER VALUES (1, 'K001', '陳01');
INSERT INTO LEDGER VALUES (2, '陳01', 'K001');
INSERT INTO LEDGER VALUES (3, 'K002', 'K0011');
INSERT INTO "SAY ""HI""" VALUES (1, 'k001');
INSERT INTO "SAY ""HI""" VALUES (2, 'K002');
)"),
                                                       QStringLiteral("comparisons.fdb")));
    options.password = FirebirdServer::password();
    options.serverCharSet = QStringLiteral("BIG_5");
    ws_.useConnection(options);
    Channels db;
    {
        RecordingForm form;
        if (const QString failure =
                failureOf(rename::runRename(batchRequest({{1, QStringLiteral("K001"), QStringLiteral("M001")},
                                                          {2, QStringLiteral("陳01"), QStringLiteral("林02")}}),
                                            db, form));
            !failure.isEmpty())
            QFAIL(qPrintable(failure));
    }
    QCOMPARE(db.rows(QStringLiteral("SELECT ID, EMPLOYEE_ID, CHG_USER FROM LEDGER ORDER BY ID")),
             (QStringList{"1|M001      |林02", "2|林02      |M001", "3|K002      |K0011"}));
    QCOMPARE(db.rows(QStringLiteral("SELECT ID, EMPLOYEE_ID FROM \"SAY \"\"HI\"\"\" ORDER BY ID")),
             (QStringList{"1|M001", "2|K002"}));
    QCOMPARE(db.rows(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")), (QStringList{"M001", "林02"}));
}

// A batch's checks ask the database about its codes together: 400 pairs take as many requests as
// 10 (one statement carries 8,191 characters of codes on a connection with a character set),
// where asking code by code took a statement per code.
void DistanceTest::batchChecksDoNotPayPerPair()
{
    constexpr int kMostPairs = 400;
    QString script = QStringLiteral(
        "CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));\nCOMMIT;\n");
    for (int i = 1; i <= kMostPairs; ++i)
        script += QStringLiteral("INSERT INTO EMPLOYEE VALUES ('O%1', 'x');\n").arg(i, 4, 10, QChar(u'0'));
    TcpRelay relay(server_.port(), kDelay);
    ConnectionOptions options;
    options.database = QStringLiteral("127.0.0.1/%1:%2")
                           .arg(relay.port())
                           .arg(ws_.makeServedDatabase(server_, script, QStringLiteral("many-pairs.fdb")));
    options.password = FirebirdServer::password();
    options.serverCharSet = QStringLiteral("BIG_5");
    ws_.useConnection(options);
    Channels db;
    db.connection.open();
    const auto requestsToCheck = [&](int pairs) {
        rename::Batch batch;
        for (int i = 1; i <= pairs; ++i)
            batch.pairs.append({i, QStringLiteral("O%1").arg(i, 4, 10, QChar(u'0')),
                                QStringLiteral("N%1").arg(i, 4, 10, QChar(u'0'))});
        const long long before = relay.requests();
        rename::checkBatchAgainstDatabase(batch, db.lookup);
        if (!batch.problems.isEmpty())
            qWarning("%s", qPrintable(batch.problems.first().text));
        return batch.problems.isEmpty() ? relay.requests() - before : -1;
    };
    const long long few = requestsToCheck(10);
    const long long many = requestsToCheck(kMostPairs);
    qInfo("a batch's checks: %lld requests for 10 pairs, %lld for %d", few, many, kMostPairs);
    QVERIFY2(few > 0 && many > 0, "the checks found a problem where there is none");
    // 800 codes of five characters fit one list: one statement's few round trips, as for 10 pairs;
    // code by code, 400 pairs took some 3,000.
    QVERIFY2(many == few, qPrintable(QStringLiteral("%1 requests, then %2").arg(few).arg(many)));
}

long long DistanceTest::chainRoundTrips(int count, std::chrono::milliseconds delay)
{
    ShopShape shape;
    shape.tables = 3;
    shape.rows = 8;
    shape.oldCodeEvery = 4;
    TcpRelay relay(server_.port(), delay);
    QString file;
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        ConnectionOptions options;
        options.section = QStringLiteral("SHOP%1").arg(i);
        options.database = QStringLiteral("127.0.0.1/%1:%2")
                               .arg(relay.port())
                               .arg(ws_.makeServedDatabase(
                                   server_, syntheticShopScript(shape),
                                   QStringLiteral("chain-%1-of-%2-%3.fdb").arg(i).arg(count).arg(delay.count())));
        options.password = FirebirdServer::password();
        file += connectionsFileText(options);
        names << options.section;
    }
    writeFile(ws_.connectionsFile(), file.toUtf8());
    pointSettingsAt(ws_.path(QStringLiteral("config")), ws_.connectionsFile());
    std::deque<Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &name : names)
        members.append({name, &channels.emplace_back(name)});
    RecordingForm form;
    const QString failure = failureOf(rename::runChainRename(members, {{0, shape.oldCode, QStringLiteral("NEW01")}},
                                                             QStringLiteral("members-%1").arg(count), form));
    if (!failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return -1;
    }
    // As the command line does: every member detached at once.
    db::allAtOnce(count, [&](qsizetype i) { channels[static_cast<size_t>(i)].connection.close(); });
    return relay.requestsOnCriticalPath();
}

// A chain works on its members at once: twelve members wait on the wire together, so their run
// takes about the round trips of three. The relay counts the round trips on the critical path,
// each request after the answer it waited for; its delay, far above the one server's time per
// request, keeps the members' requests of one step in one round trip.
void DistanceTest::chainRoundTripsDoNotGrowWithMembers()
{
    constexpr std::chrono::milliseconds kDelay(50);
    const long long few = chainRoundTrips(3, kDelay);
    const long long many = chainRoundTrips(12, kDelay);
    qInfo("a chain's critical path: %lld round trips for 3 members, %lld for 12", few, many);
    QVERIFY2(few > 0 && many > 0, "the chain failed (see the warning above)");
    // In turn, nine more members would add some 25 round trips each.
    QVERIFY2(many <= few + 5, qPrintable(QStringLiteral("%1 round trips, then %2").arg(few).arg(many)));
}

VONDAL_SERVER_TEST_MAIN(DistanceTest, QCoreApplication)
#include "distance_test.moc"
