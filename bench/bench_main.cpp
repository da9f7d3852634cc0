// The rename benchmark: the program's rename run against the ways an administrator would rename
// by hand, on fresh copies of one synthetic installation, embedded (with forced writes on and
// off) and over a loopback server; a batch of many pairs against one rename; a scaling series;
// shops far away (a chain of many and a batch of many pairs behind a delaying relay); the old-code
// lookup's latency and what deciding from the catalog costs a run. --smoke runs every section and
// contender once on tiny shapes, to show that the benchmark still runs.
//   rename-bench [--tables N] [--rows M] [--rounds R] [--workdir DIR]
//                [--no-embedded] [--no-forced-writes-off] [--no-batch] [--no-chain] [--no-server] [--no-distance]
//                [--no-far] [--far-members N] [--far-pairs N] [--no-scaling] [--no-lookups] [--smoke]
#include "contenders.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/database_fixture.h"
#include "fixture/firebird_server.h"
#include "fixture/settings_fixture.h"
#include "fixture/tcp_relay.h"
#include "rename/plan/rename_plan.h"
#include "rename/request/employee_lookup.h"
#include "stats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace vondal;
using namespace vondal::bench;

namespace {

// Indexed like kContenders. Everything runs by default; --contenders clears the flags in main and
// sets the chosen ones.
bool enabled[kContenderCount] = {true, true, true, true, true, true};

// Each section's ratios against its targets, printed again together at the end.
std::vector<std::string> headlines;

// Prints the line at once and keeps it for the summary main prints after the last section. The
// values pass straight into a C format, so a QString has to be handed over as a const char
// pointer, and a line longer than 511 characters is cut.
void headline(const char *format, auto... values)
{
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    std::printf("  %s\n", line);
    headlines.emplace_back(line);
}

// Used for the embedded batch and for the batch in planCost. One label in batchAgainstSingle
// spells the number out as text and has to change with it.
constexpr int kBatchPairs = 100;

// True for a server that is not Firebird 3: its masters get a file of their own and are read
// through that server. A null pointer stands for the embedded engine and gives false.
bool ownStructure(const fixture::FirebirdServer *server)
{
    return server && server->version() != fixture::ServerVersion::Firebird3;
}

// The master the embedded engine makes, or, for a server of another engine version, the one that
// server makes (it must be running).
QString makeMaster(const QString &dir, const fixture::ShopShape &shape, const fixture::FirebirdServer *server = nullptr)
{
    // These parts keep masters of different kinds apart in one folder: 200 tables, 5000 rows and
    // 100 batch codes for a Firebird 4 server give master-200x5000-batch100-fb4.fdb, while the
    // same shape without batch codes on the embedded engine gives master-200x5000.fdb.
    const QString batch = shape.batchCodes > 0 ? QStringLiteral("-batch%1").arg(shape.batchCodes) : QString();
    const QString engine = ownStructure(server) ? QStringLiteral("-fb4") : QString();
    const QString path =
        QDir(dir).filePath(QStringLiteral("master-%1x%2%3%4.fdb").arg(shape.tables).arg(shape.rows).arg(batch, engine));
    // A master already in the folder is reused, so sections with the same shape share it, and a
    // kept --workdir saves the generation in later runs.
    if (!QFile::exists(path)) {
        QElapsedTimer clock;
        clock.start();
        if (server)
            server->createDatabase(path, fixture::syntheticShopScript(shape));
        else
            fixture::createDatabase(path, fixture::syntheticShopScript(shape));
        std::printf("  (generated %d tables x %d rows in %.1f s, %.0f MB)\n", shape.tables, shape.rows,
                    clock.elapsed() / 1000.0, QFileInfo(path).size() / 1048576.0);
        std::fflush(stdout);
    }
    return path;
}

// A master as it can be read: a server's own through that server, else by the embedded engine.
Target masterTarget(const QString &master, const fixture::FirebirdServer *server)
{
    // The embedded engine opens the bare path and needs no password, and it also reads the masters
    // meant for a Firebird 3 server.
    if (!ownStructure(server))
        return {master, QString()};
    return {server->url(master), fixture::FirebirdServer::password(server->version())};
}

QString passwordOf(const fixture::FirebirdServer &server)
{
    return fixture::FirebirdServer::password(server.version());
}

// The same installation with forced writes off, as many Linux installations run it.
QString makeMasterWithoutForcedWrites(const QString &dir, const fixture::ShopShape &shape)
{
    const QString path = QDir(dir).filePath(QStringLiteral("master-%1x%2-async.fdb").arg(shape.tables).arg(shape.rows));
    if (!QFile::exists(path)) {
        // Copying the ordinary master, which is generated here if it does not exist yet, gives
        // both the same data, so a difference in the times comes from the forced writes setting
        // alone.
        if (!QFile::copy(makeMaster(dir, shape), path))
            throw std::runtime_error("cannot copy the master database");
        fixture::setForcedWrites(path, false);
    }
    return path;
}

// Times one contender on a fresh copy and checks what it did.
double timeOnCopy(const Contender &contender, const QString &master, const QString &copy,
                  const fixture::FirebirdServer *server, const fixture::ShopShape &shape, long long oldCodes)
{
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run has to go
    // first.
    QFile::remove(copy);
    if (!QFile::copy(master, copy))
        throw std::runtime_error("cannot copy the master database");
    const Target target{server ? server->url(copy) : copy, server ? passwordOf(*server) : QString()};
    // The contender returns its own seconds; making the copy and counting the codes lie outside
    // them.
    const double seconds = contender.run(target, shape);
    const CodeCounts counts = countCodes(target, shape);
    // A contender that renames must turn each old code into a new one, and one that only reads
    // must change nothing. With 500 old codes in the master, the first has to leave 0 old and 500
    // new, the second 500 old and 0 new.
    const bool right = contender.renames ? counts.oldCode == 0 && counts.newCode == oldCodes
                                         : counts.oldCode == oldCodes && counts.newCode == 0;
    // A wrong result ends the whole benchmark through main's catch, so no time of a rename that
    // did not do its work gets into a table.
    if (!right)
        throw std::runtime_error(QStringLiteral("%1 left %2 old and %3 new codes (expected %4)")
                                     .arg(contender.name)
                                     .arg(counts.oldCode)
                                     .arg(counts.newCode)
                                     .arg(oldCodes)
                                     .toStdString());
    QFile::remove(copy);
    return seconds;
}

// Ours against the best by-hand contender of the section and against the one-read bound, our dry
// run against that bound, each beside its target. With forced writes off, ours must be well ahead
// of isql with one commit, since there the disk hides nothing.
void printAgainstTargets(const QString &title, const std::vector<double> &medians, bool forcedWritesOff)
{
    // A contender that did not run has the median 0, so this test also keeps zeros out of the
    // divisions below.
    const auto has = [&](int c) { return enabled[c] && medians[c] > 0; };
    int best = -1;
    // Takes the faster of the two that ran; best stays -1 when neither did, and the first line is
    // then left out. With isql at 2.0 s, the block at 1.6 s and ours at 1.2 s, the block is chosen
    // and the ratio is 0.75.
    for (const int c : {kIsqlOneCommit, kExecuteBlock})
        if (has(c) && (best < 0 || medians[c] < medians[best]))
            best = c;
    // Holds the UTF-8 bytes for as long as the constData() pointers below are in use.
    const QByteArray name = title.toUtf8();
    if (best >= 0)
        headline("%s: ours/best by hand (%s) %.2f (target: at most 1.0)", name.constData(),
                 qPrintable(kContenders[best].name), medians[kOurs] / medians[best]);
    if (forcedWritesOff && has(kIsqlOneCommit))
        headline("%s: ours/isql, one commit %.2f (target: at most 0.8)", name.constData(),
                 medians[kOurs] / medians[kIsqlOneCommit]);
    if (has(kCountOnly)) {
        if (forcedWritesOff)
            headline("%s: ours/count only %.2f (target: at most 1.5)", name.constData(),
                     medians[kOurs] / medians[kCountOnly]);
        else
            headline("%s: ours/count only %.2f", name.constData(), medians[kOurs] / medians[kCountOnly]);
        if (has(kOursDryRun))
            headline("%s: dry run/count only %.2f (target: at most 1.3)", name.constData(),
                     medians[kOursDryRun] / medians[kCountOnly]);
    }
}

// Rounds alternate the contenders' order so no one always runs first or last. Returns the medians.
std::vector<double> compare(const QString &title, const QString &dir, const QString &master,
                            const fixture::ShopShape &shape, int rounds, const fixture::FirebirdServer *server,
                            bool forcedWritesOff = false)
{
    // Counted once on the untouched master; the check after each run compares with this number.
    const long long oldCodes = countCodes(masterTarget(master, server), shape).oldCode;
    std::vector<std::vector<double>> times(kContenderCount);
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < kContenderCount; ++i) {
            // The start moves on by one each round: with six contenders, round 0 runs 0 1 2 3 4 5
            // and round 1 runs 1 2 3 4 5 0. The times are stored by contender, not by position, so
            // the order does not mix them up.
            const int c = (i + round) % kContenderCount;
            if (!enabled[c])
                continue;
            times[c].push_back(timeOnCopy(kContenders[c], master, QDir(dir).filePath(QStringLiteral("run.fdb")), server,
                                          shape, oldCodes));
        }
    std::printf("\n%s: %d tables x %d rows, %lld old codes, %d rounds, fresh copy each run (verified)\n",
                qPrintable(title), shape.tables, shape.rows, oldCodes, rounds);
    std::printf("  %-20s %9s %9s %9s %12s\n", "contender", "median s", "min s", "max s", "ours/this");
    std::vector<double> medians;
    // A disabled contender keeps its place with a 0, so the medians can be indexed like
    // kContenders.
    for (int c = 0; c < kContenderCount; ++c)
        medians.push_back(times[c].empty() ? 0 : summarize(times[c]).median);
    for (int c = 0; c < kContenderCount; ++c) {
        if (!enabled[c])
            continue;
        const Summary s = summarize(times[c]);
        // Contender 0 is ours, so a figure below 1 means ours was faster: 0.9 s against 1.2 s
        // prints 0.75. This needs contender 0 to have run, which is why main keeps it enabled
        // whatever --contenders says.
        std::printf("  %-20s %9.3f %9.3f %9.3f %12.2f\n", qPrintable(kContenders[c].name), s.median, s.min, s.max,
                    medians[0] / s.median);
    }
    printAgainstTargets(title, medians, forcedWritesOff);
    std::fflush(stdout);
    return medians;
}

// A table of two ways of ours: median, min and max of each.
void printTimes(const std::vector<std::pair<const char *, std::vector<double>>> &rows)
{
    std::printf("  %-20s %9s %9s %9s\n", "contender", "median s", "min s", "max s");
    for (const auto &[name, times] : rows) {
        const Summary s = summarize(times);
        std::printf("  %-20s %9.3f %9.3f %9.3f\n", name, s.median, s.min, s.max);
    }
    std::fflush(stdout);
}

// The batch of kBatchPairs pairs against the single rename, on shapes where both change the same
// rows: the cost of more pairs alone. Returns batch/single of the medians.
double batchAgainstSingle(const QString &dir, const fixture::ShopShape &shape, int rounds)
{
    // Only the number of batch codes differs from the single shape; tables and rows stay the same,
    // so the two times can be compared.
    fixture::ShopShape batchShape = shape;
    batchShape.batchCodes = kBatchPairs;
    const QString singleMaster = makeMaster(dir, shape);
    const QString batchMaster = makeMaster(dir, batchShape);
    // Each master is counted under its own shape, since a run is checked against the number of old
    // codes in the master it was copied from.
    const long long oldCodes = countCodes({singleMaster, QString()}, shape).oldCode;
    const long long batchOldCodes = countCodes({batchMaster, QString()}, batchShape).oldCode;
    const QString copy = QDir(dir).filePath(QStringLiteral("run.fdb"));
    std::vector<double> single, batch;
    for (int round = 0; round < rounds; ++round) {
        const bool singleFirst = round % 2 == 0;
        for (int i = 0; i < 2; ++i) {
            // Even rounds start with the single rename and odd rounds with the batch: in round 1
            // singleFirst is false, so i = 0 compares true with false and the batch goes first.
            // Neither gains regularly from what the other leaves in the caches.
            if ((i == 0) == singleFirst)
                single.push_back(timeOnCopy(kContenders[0], singleMaster, copy, nullptr, shape, oldCodes));
            else
                batch.push_back(timeOnCopy(kBatchContender, batchMaster, copy, nullptr, batchShape, batchOldCodes));
        }
    }
    std::printf("\nBatch of %d pairs against one rename, embedded: %d tables x %d rows; the batch's %d old codes\n"
                "share the rows the single old code holds on its own (%lld and %lld), so both change as much;\n"
                "checks included, %d rounds, fresh copy each run (verified)\n",
                kBatchPairs, shape.tables, shape.rows, kBatchPairs, oldCodes, batchOldCodes, rounds);
    printTimes({{"ours, one pair", single}, {"ours, batch of 100", batch}});
    // Above 1 the batch is dearer: 2.6 s against 2.0 s gives 1.3, which is just the target main
    // prints beside it.
    return summarize(batch).median / summarize(single).median;
}

// One rename over kChainSize databases of the shape in one distributed transaction, against
// the single rename of each, one after another. Returns chain/sequential of the medians.
constexpr int kChainSize = 5;

// Both ways work on the same set of files, one per member, which are replaced before each way
// runs. Every member is counted after each run, so a rename that reached only some of the
// databases stops the benchmark.
double chainAgainstSequential(const QString &dir, const fixture::ShopShape &shape, int rounds)
{
    const QString master = makeMaster(dir, shape);
    const long long oldCodes = countCodes({master, QString()}, shape).oldCode;
    QStringList copies;
    QList<Target> targets;
    for (int i = 1; i <= kChainSize; ++i) {
        copies << QDir(dir).filePath(QStringLiteral("shop%1.fdb").arg(i));
        targets.append({copies.last(), QString()});
    }
    // Both ways rename the codes for good, so each needs untouched copies, or the second would
    // find nothing left to do.
    const auto freshCopies = [&] {
        for (const QString &copy : copies) {
            QFile::remove(copy);
            if (!QFile::copy(master, copy))
                throw std::runtime_error("cannot copy the master database");
        }
    };
    const auto verify = [&](const QString &who) {
        for (const QString &copy : copies) {
            const CodeCounts counts = countCodes({copy, QString()}, shape);
            if (counts.oldCode != 0 || counts.newCode != oldCodes)
                throw std::runtime_error(
                    (who + QStringLiteral(" left %1 old codes in %2").arg(counts.oldCode).arg(copy)).toStdString());
        }
    };
    std::vector<double> chain, sequential;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            freshCopies();
            // The order swaps each round: the distributed rename goes first in even rounds, the
            // single ones in odd rounds.
            if ((i == 0) == (round % 2 == 0)) {
                chain.push_back(oursChain(targets, shape));
                verify(QStringLiteral("the chain"));
            } else {
                // Adds up the seconds the single runs report, so copying and checking stay out of
                // the sum just as they do for the chain.
                double seconds = 0;
                for (const QString &copy : copies)
                    seconds += kContenders[0].run({copy, QString()}, shape);
                sequential.push_back(seconds);
                verify(QStringLiteral("the single renames"));
            }
        }
    }
    for (const QString &copy : copies)
        QFile::remove(copy);
    std::printf("\nChain of %d databases, embedded: %d tables x %d rows each, one distributed rename (two-phase\n"
                "commit, checks included) against the %d single renames one after another; %d rounds (verified)\n",
                kChainSize, shape.tables, shape.rows, kChainSize, rounds);
    printTimes({{"ours, distributed", chain}, {"ours, one by one", sequential}});
    return summarize(chain).median / summarize(sequential).median;
}

// Times ours and contender 1 on a list of shapes, then fits a straight line through the shapes
// that share one table count, which splits ours into a fixed part and a part that grows with the
// rows.
void scaling(const QString &dir, int rounds, bool smoke)
{
    std::printf("\nScaling (embedded, ours, median of %d; rows scanned = tables x rows x 2 columns)\n", rounds);
    std::printf("  %7s %7s %10s %12s %14s\n", "tables", "rows", "ours s", "isql-1 s", "ours ns/row");
    // Two series overlap here. In the full list, 50, 200 and 800 tables at 5000 rows show the
    // growth with the tables, and 1000, 5000 and 20000 rows at 200 tables show the growth with the
    // rows; 200 x 5000 belongs to both.
    const std::vector<std::pair<int, int>> shapes =
        smoke ? std::vector<std::pair<int, int>>{{2, 20}, {4, 10}, {4, 20}, {4, 40}}
              : std::vector<std::pair<int, int>>{{50, 5000}, {200, 5000}, {800, 5000}, {200, 1000}, {200, 20000}};
    // Has to match the table count the rows series uses in the list above. The fit needs at least
    // two different row counts at that table count, or the slope would be divided by zero.
    const int seriesTables = smoke ? 4 : 200; // the rows series' tables
    std::map<int, double> byRows;
    for (auto [tables, rows] : shapes) {
        fixture::ShopShape shape;
        shape.tables = tables;
        shape.rows = rows;
        const QString master = makeMaster(dir, shape);
        const long long oldCodes = countCodes({master, QString()}, shape).oldCode;
        std::vector<double> ours, isql;
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(timeOnCopy(kContenders[0], master, QDir(dir).filePath(QStringLiteral("run.fdb")), nullptr,
                                      shape, oldCodes));
            isql.push_back(timeOnCopy(kContenders[1], master, QDir(dir).filePath(QStringLiteral("run.fdb")), nullptr,
                                      shape, oldCodes));
        }
        const double median = summarize(ours).median;
        // Each row counts twice, once per column: 200 tables of 5000 rows make 2 million, so a
        // median of 1.5 s prints 750 ns.
        std::printf("  %7d %7d %10.3f %12.3f %14.1f\n", tables, rows, median, summarize(isql).median,
                    median * 1e9 / (2.0 * tables * rows));
        std::fflush(stdout);
        if (tables == seriesTables)
            byRows[rows] = median;
        // The full list includes 200 x 5000, which is also the default shape, so later code cannot
        // count on that master still being there and has to ask makeMaster for it.
        QFile::remove(master);
    }
    // Least squares over the rows series: the intercept is what a run costs with empty tables.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    // Collects the sums for the fit, with rows as x and the median seconds as y.
    for (auto [rows, seconds] : byRows) {
        n += 1, sx += rows, sy += seconds, sxx += double(rows) * rows, sxy += rows * seconds;
    }
    // For medians of 0.9, 1.7 and 4.7 s at 1000, 5000 and 20000 rows, the slope is 0.0002 s per
    // row and the intercept 0.7 s, the time left when the rows go to zero.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    // The intercept is shared out over two statements per table and one more, 401 for 200 tables:
    // 0.7 s then prints 1.75 ms.
    std::printf("  fixed cost per UPDATE statement (intercept of the rows series / %d statements): %.2f ms\n",
                2 * seriesTables + 1, intercept * 1000 / (2 * seriesTables + 1));
}

// Times single lookups of random codes on one warm connection, in a table made once per size and
// reused when its file exists.
void lookups(const QString &dir, bool smoke)
{
    const int employees = smoke ? 1000 : 100000;
    const int timed = smoke ? 100 : 1000;
    const QString path = QDir(dir).filePath(QStringLiteral("employees-%1.fdb").arg(employees));
    if (!QFile::exists(path))
        fixture::createDatabase(
            path,
            QStringLiteral(
                "CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL PRIMARY KEY, EMPLOYEE_NAME VARCHAR(40));\n"
                "SET TERM ^ ;\n"
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN\n"
                "  INSERT INTO EMPLOYEE VALUES ('E' || LPAD(:I, 6, '0'), '員工' || :I); I = I + 1; END END^\n"
                "SET TERM ; ^\n")
                .arg(employees));
    fixture::ConnectionOptions options;
    options.database = path;
    const QString file = QDir(dir).filePath(QStringLiteral("lookup-connections.ini"));
    // The channels below are given no database of their own, so the connections file has to be
    // written and the settings pointed at it before they are made.
    fixture::writeFile(file, fixture::connectionsFileText(options).toUtf8());
    fixture::pointSettingsAt(QDir(dir).filePath(QStringLiteral("config")), file);
    fixture::Channels db;
    db::LookupChannel &lookup = db.lookup;
    // The fixed seed gives the same sequence of codes in each run of the benchmark, so runs can be
    // compared.
    QRandomGenerator random(42);
    // Draws from 0 up to one below the number of employees and pads to six digits as the table's
    // script does, so each code exists: 42 becomes E000042.
    auto code = [&] { return QStringLiteral("E%1").arg(random.bounded(employees), 6, 10, QLatin1Char('0')); };
    // Fifty lookups go untimed, so that what only the first ones cost stays out of the figures.
    for (int i = 0; i < 50; ++i)
        rename::lookupEmployee(lookup, code());
    std::vector<double> micros;
    for (int i = 0; i < timed; ++i) {
        // The code is built before the clock starts, so only the lookup itself is timed.
        const QString c = code();
        QElapsedTimer clock;
        clock.start();
        // Since each drawn code is in the table, an empty answer means the lookup is not doing its
        // work, and its time would mean nothing.
        if (!rename::lookupEmployee(lookup, c))
            throw std::runtime_error("lookup found nothing");
        micros.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::printf("\nOld-code lookup, embedded, EMPLOYEE of %d rows, %d warm lookups: median %.0f us, p99 %.0f us\n",
                employees, timed, percentile(micros, 0.5), percentile(micros, 0.99));
}

const fixture::ServerVersion kServers[] = {fixture::ServerVersion::Firebird3, fixture::ServerVersion::Firebird4};

// The contenders over a loopback server of that version; no medians when this machine has none.
std::vector<double> overServer(fixture::ServerVersion version, const QString &dir, const fixture::ShopShape &shape,
                               int rounds)
{
    // A server this machine does not have is reported and skipped, not treated as a failure, so
    // the other sections still run.
    QString reason;
    if (!fixture::FirebirdServer::available(&reason, version)) {
        std::printf("\nserver, %s: skipped (%s)\n", qPrintable(fixture::serverName(version)), qPrintable(reason));
        return {};
    }
    fixture::FirebirdServer firebird(version);
    // The server has to be up before makeMaster below, which may create the master through it.
    if (!firebird.start())
        throw std::runtime_error("the Firebird server did not start");
    return compare(QStringLiteral("Rename, %1 server on loopback").arg(fixture::serverName(version)), dir,
                   makeMaster(dir, shape, &firebird), shape, rounds, &firebird);
}

// The rename over a distance: the shape's tables with few rows each, so that waiting dominates,
// on a server behind a relay that delays each direction by 0 and by 20 ms; ours against isql
// with one commit. Prints the round trips ours pays per rename, from the relay's count and from
// the difference of the times, and the ratio at a 40 ms round trip.
void distance(const QString &dir, const fixture::ShopShape &defaultShape, int rounds)
{
    // Only the table count is taken over from the given shape.
    fixture::ShopShape shape = defaultShape;
    shape.rows = 200;
    shape.oldCodeEvery = 50;
    fixture::FirebirdServer firebird;
    if (!firebird.start())
        throw std::runtime_error("the Firebird server did not start");
    // Made and counted straight on the server, so the preparation does not pass through the
    // delaying relay.
    const QString master = makeMaster(dir, shape, &firebird);
    const long long oldCodes = countCodes(masterTarget(master, &firebird), shape).oldCode;
    const QString copy = QDir(dir).filePath(QStringLiteral("run.fdb"));
    std::map<int, std::vector<double>> ours, isql;
    std::map<int, long long> requests;
    for (const int delay : {0, 20}) {
        // Each delay gets a relay of its own in front of the same server, with its own port and
        // its own request count.
        fixture::TcpRelay relay(firebird.port(), std::chrono::milliseconds(delay));
        for (int round = 0; round < rounds; ++round)
            for (int c : round % 2 == 0 ? std::vector{0, 1} : std::vector{1, 0}) {
                QFile::remove(copy);
                if (!QFile::copy(master, copy))
                    throw std::runtime_error("cannot copy the master database");
                // The address names the relay's port instead of the server's, so the whole run
                // passes through the delay.
                const Target target{QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(copy),
                                    passwordOf(firebird)};
                // The relay counts whatever passes through it, so the run's share is the
                // difference of two readings. The second reading has to come before countCodes,
                // which goes through the same relay and would add its own requests.
                const long long before = relay.requests();
                const double seconds = kContenders[c].run(target, shape);
                // Kept for ours only, and each round overwrites the one before, so the count of
                // the last round is printed.
                if (c == 0)
                    requests[delay] = relay.requests() - before;
                const CodeCounts counts = countCodes(target, shape);
                if (counts.oldCode != 0 || counts.newCode != oldCodes)
                    throw std::runtime_error("a rename over the relay left old codes");
                (c == 0 ? ours : isql)[delay].push_back(seconds);
            }
    }
    QFile::remove(copy);
    std::printf("\nRename over a distance: server on loopback behind a relay delaying each direction, %d tables x %d "
                "rows, %lld old codes, %d rounds, fresh copy each run (verified)\n",
                shape.tables, shape.rows, oldCodes, rounds);
    printTimes({{"ours, 0 ms", ours[0]},
                {"isql, 0 ms", isql[0]},
                {"ours, 20 ms each way", ours[20]},
                {"isql, 20 ms each way", isql[20]}});
    // Twenty milliseconds each way make a round trip of 40. Subtracting the time without delay
    // removes the work itself and leaves the waiting: medians of 0.5 and 1.5 s differ by 1.0 s,
    // which is 25 round trips.
    const double perTrip = 0.040;
    std::printf("  requests ours sent through the relay per rename: %lld (0 ms), %lld (20 ms)\n", requests[0],
                requests[20]);
    std::printf("  round trips per rename, from the times: %.0f\n",
                (summarize(ours[20]).median - summarize(ours[0]).median) / perTrip);
    headline("distance: requests of a single rename over %d tables %lld (target: at most 30)", shape.tables,
             requests[20]);
    // Both medians are taken with the delay on, so this compares mostly how often each side waits
    // for an answer, not how fast the server changes rows.
    headline("distance: ours/isql, one commit at 40 ms round trip %.2f (target: at most 0.15)",
             summarize(ours[20]).median / summarize(isql[20]).median);
}

// Fresh copies of the master at those paths; each path's database as the relay reaches it.
QList<Target> freshCopiesBehind(const QString &master, const QStringList &copies, const fixture::TcpRelay &relay,
                                const fixture::FirebirdServer &server)
{
    // The targets come back in the order of the paths, which farShops relies on when it checks the
    // first and the last member.
    QList<Target> targets;
    for (const QString &copy : copies) {
        QFile::remove(copy);
        if (!QFile::copy(master, copy))
            throw std::runtime_error("cannot copy the master database");
        targets.append({QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(copy), passwordOf(server)});
    }
    return targets;
}

// Counted straight on the server, not through the relay's delay.
void verifyRenamed(const Target &target, const fixture::FirebirdServer &server, const fixture::ShopShape &shape,
                   long long oldCodes, const QString &who)
{
    const QString path = target.database.mid(target.database.indexOf(u':') + 1);
    const CodeCounts counts =
        countCodes({QStringLiteral("127.0.0.1/%1:%2").arg(server.port()).arg(path), target.password}, shape);
    if (counts.oldCode != 0 || counts.newCode != oldCodes)
        throw std::runtime_error((who + QStringLiteral(" left %1 old codes").arg(counts.oldCode)).toStdString());
}

// Shops far away: a chain of many members and a batch of many pairs, every database on the one
// loopback server behind a relay that delays each direction by 0 and by 20 ms. The round trips on
// the critical path are the time the delay adds, over the 40 ms round trip: the time with no delay
// grows with the members by the one server's own work, which real shops, each with its server,
// do not share.
void farShops(const QString &dir, int members, int batchPairs, int rounds, bool smoke)
{
    // Four things are timed in each round: the chain, one member alone, one pair, and the batch.
    // The members share a small shape, while the pair and the batch share a shape with more
    // tables, so each ratio compares runs on equal tables. At least one member is needed, since
    // the first path also serves the three runs on one database.
    fixture::FirebirdServer firebird;
    if (!firebird.start())
        throw std::runtime_error("the Firebird server did not start");
    fixture::ShopShape shop;
    shop.tables = smoke ? 3 : 30;
    shop.rows = smoke ? 20 : 100;
    const QString shopMaster = makeMaster(dir, shop, &firebird);
    const long long shopOldCodes = countCodes(masterTarget(shopMaster, &firebird), shop).oldCode;
    fixture::ShopShape single;
    single.tables = smoke ? 4 : 200;
    single.rows = 50;
    single.oldCodeEvery = 10;
    // Copied from the single shape after its sizes are set, so the two differ in the batch codes
    // alone.
    fixture::ShopShape batch = single;
    batch.batchCodes = batchPairs;
    // Both masters are made through the running server and counted without the relay, before any
    // timing starts.
    const QString singleMaster = makeMaster(dir, single, &firebird);
    const QString batchMaster = makeMaster(dir, batch, &firebird);
    const long long singleOldCodes = countCodes(masterTarget(singleMaster, &firebird), single).oldCode;
    const long long batchOldCodes = countCodes(masterTarget(batchMaster, &firebird), batch).oldCode;
    QStringList copies;
    for (int i = 1; i <= members; ++i)
        copies << QDir(dir).filePath(QStringLiteral("far%1.fdb").arg(i));

    std::map<int, std::vector<double>> chain, one, singleTimes, batchTimes;
    std::map<int, long long> batchRequests;
    for (const int delay : {0, 20}) {
        fixture::TcpRelay relay(firebird.port(), std::chrono::milliseconds(delay));
        for (int round = 0; round < rounds; ++round) {
            QList<Target> targets = freshCopiesBehind(shopMaster, copies, relay, firebird);
            chain[delay].push_back(oursChain(targets, shop));
            // Counts both ends of the chain; the members between them are not counted.
            verifyRenamed(targets.first(), firebird, shop, shopOldCodes, QStringLiteral("the chain"));
            verifyRenamed(targets.last(), firebird, shop, shopOldCodes, QStringLiteral("the chain"));
            // Uses the first path again. The copy there is replaced first, so what the chain left
            // in it does not matter.
            targets = freshCopiesBehind(shopMaster, {copies.first()}, relay, firebird);
            one[delay].push_back(kContenders[0].run(targets.first(), shop));
            verifyRenamed(targets.first(), firebird, shop, shopOldCodes, QStringLiteral("one member"));
            targets = freshCopiesBehind(singleMaster, {copies.first()}, relay, firebird);
            singleTimes[delay].push_back(kContenders[0].run(targets.first(), single));
            verifyRenamed(targets.first(), firebird, single, singleOldCodes, QStringLiteral("the single rename"));
            targets = freshCopiesBehind(batchMaster, {copies.first()}, relay, firebird);
            // Only the batch falls between the two readings, because the check below goes straight
            // to the server. The last round's count is the one printed.
            const long long before = relay.requests();
            batchTimes[delay].push_back(kBatchContender.run(targets.first(), batch));
            batchRequests[delay] = relay.requests() - before;
            verifyRenamed(targets.first(), firebird, batch, batchOldCodes, QStringLiteral("the batch"));
        }
    }
    for (const QString &copy : copies)
        QFile::remove(copy);
    const auto median = [](const std::vector<double> &times) { return summarize(times).median; };
    // The same reckoning as in distance: a chain that takes 3.0 s without delay and 4.2 s with it
    // has spent 1.2 s waiting, which is 30 round trips. Members that wait at the same time add to
    // this only once. The maps come by plain reference because operator[] is not const.
    const auto roundTrips = [&](std::map<int, std::vector<double>> &times) {
        return (median(times[20]) - median(times[0])) / 0.040;
    };
    std::printf("\nShops far away: every database on one loopback server behind a relay delaying each direction by\n"
                "0 and 20 ms; a chain of %d members of %d tables x %d rows, one member alone, and one pair against\n"
                "a batch of %d pairs over %d tables x %d rows; %d rounds, fresh copies each run (verified)\n",
                members, shop.tables, shop.rows, batchPairs, single.tables, single.rows, rounds);
    printTimes({{"chain, 0 ms", chain[0]},
                {"chain, 20 ms each way", chain[20]},
                {"one member, 0 ms", one[0]},
                {"one member, 20 ms each way", one[20]},
                {"one pair, 0 ms", singleTimes[0]},
                {"one pair, 20 ms each way", singleTimes[20]},
                {"batch, 0 ms", batchTimes[0]},
                {"batch, 20 ms each way", batchTimes[20]}});
    headline("far: chain of %d, round trips on the critical path %.0f (one member: %.0f; target: at most twice one "
             "member's)",
             members, roundTrips(chain), roundTrips(one));
    // The time one by one is reckoned, not measured: the median of one member times the number of
    // members. With 100 members at 2 s each, a chain of 24 s gives 0.12.
    headline("far: chain of %d/one by one at 40 ms round trip %.2f (target: at most 0.15)", members,
             median(chain[20]) / (members * median(one[20])));
    headline("far: batch of %d at 40 ms round trip, requests %lld (target: at most 100)", batchPairs,
             batchRequests[20]);
    // Pair and batch run over the same tables and rows at the same delay, so this is the price of
    // the extra pairs over a distance.
    headline("far: batch of %d/single at 40 ms round trip %.2f (target: at most 3)", batchPairs,
             median(batchTimes[20]) / median(singleTimes[20]));
}

// What deciding from the catalog costs a run, before its first statement: the plan of the
// default shape's tables for one pair and for a batch, on a warm connection, in a read-only
// transaction (nothing changes).
void planCost(const QString &dir, const fixture::ShopShape &shape)
{
    // The master with batch codes serves both measurements, so one pair and the whole batch are
    // planned against the same tables and the same data.
    fixture::ShopShape batchShape = shape;
    batchShape.batchCodes = kBatchPairs;
    fixture::ConnectionOptions options;
    options.database = makeMaster(dir, batchShape);
    const QString file = QDir(dir).filePath(QStringLiteral("plan-connections.ini"));
    // As in lookups, the file and the settings have to be in place before the channels are made.
    fixture::writeFile(file, fixture::connectionsFileText(options).toUtf8());
    fixture::pointSettingsAt(QDir(dir).filePath(QStringLiteral("config")), file);
    QList<rename::CodePair> batch;
    // Pairs the batch codes of the fixture with made-up new ones, padded to four digits: pair 7
    // gets N0007.
    for (int i = 1; i <= kBatchPairs; ++i)
        batch.append({i, fixture::batchOldCode(i), QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'))});
    fixture::Channels db;
    // Opened here, ahead of the transaction and of the clock, so connecting is not part of the
    // measured time.
    db.connection.open();
    // One transaction spans all the plans below, so starting it is not timed either.
    const db::TransactionScope readOnly(db.connection, db::TransactionScope::UndoLog::Kept,
                                        db::TransactionScope::Access::ReadOnly);
    // Plans the same pairs 21 times and takes the median, so a slow first plan hardly counts. The
    // plan itself is thrown away; only its time matters.
    const auto median = [&](const QList<rename::CodePair> &pairs) {
        std::vector<double> millis;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer clock;
            clock.start();
            rename::planRename(db, pairs);
            millis.push_back(clock.nsecsElapsed() / 1e6);
        }
        return percentile(millis, 0.5);
    };
    // The single pair is the first of the batch, so its old code comes from the same set.
    const double one = median({batch.first()});
    const double many = median(batch);
    std::printf("\nPlan from the catalog (order by keys, codes each column holds, triggers), embedded, %d tables x 2 "
                "columns, warm: one pair %.1f ms, batch of %d pairs %.1f ms\n",
                shape.tables, one, kBatchPairs, many);
}

} // namespace

// Reads the options, then runs the sections one after another in a shared folder, each unless its
// switch turns it off. The sections leave their headlines in a common list, which is printed at
// the end together with the two ratios that come back as return values. A section that throws ends
// the program with exit code 1.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"tables", "tables", "n", "200"},
                       {"rows", "rows per table", "n", "5000"},
                       {"rounds", "rounds", "n", "5"},
                       {"workdir", "work folder", "dir"},
                       {"no-embedded", "skip embedded"},
                       {"no-server", "skip server"},
                       {"no-scaling", "skip scaling"},
                       {"no-lookups", "skip lookups"},
                       {"no-forced-writes-off", "skip the shape with forced writes off"},
                       {"no-batch", "skip the batch against the single rename"},
                       {"no-chain", "skip the distributed rename over several databases"},
                       {"no-distance", "skip the rename over a server behind a delaying relay"},
                       {"no-far", "skip the chain and the batch of far shops"},
                       {"far-members", "members of the far chain", "n", "100"},
                       {"far-pairs", "pairs of the far batch", "n", "1000"},
                       {"smoke", "every section and contender on tiny shapes, once: that the benchmark runs"},
                       {"contenders", "only these contenders (0-5, comma-separated; for quick checks)", "list"}});
    parser.addHelpOption();
    parser.process(application);
    // With --smoke the sizes and rounds given on the command line are ignored in favour of fixed
    // tiny ones; the switches that skip sections still work.
    const bool smoke = parser.isSet("smoke");
    fixture::ShopShape shape;
    shape.tables = smoke ? 2 : parser.value("tables").toInt();
    shape.rows = smoke ? 20 : parser.value("rows").toInt();
    // At least one round, also when the option is 0 or not a number, which toInt() turns into 0;
    // otherwise there would be no times to take a median of.
    const int rounds = smoke ? 1 : std::max(1, parser.value("rounds").toInt());
    if (parser.isSet("contenders")) {
        std::fill(std::begin(enabled), std::end(enabled), false);
        // Numbers out of range are moved to the nearest end and text that is no number counts as
        // 0, so the index stays inside the array. "2,3" enables 2 and 3, and the line below adds 0
        // and 1.
        for (const QString &c : parser.value("contenders").split(u','))
            enabled[qBound(0, c.toInt(), kContenderCount - 1)] = true;
        enabled[0] = enabled[1] = true; // the headline ratio needs both
    }
    // Removed with its contents when main returns, so it is declared outside the try block and
    // outlives the sections. A folder given with --workdir is not removed and keeps its masters
    // for the next run.
    QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("vondal-bench-XXXXXX")));
    const QString dir = parser.isSet("workdir") ? parser.value("workdir") : scratch.path();
    QDir().mkpath(dir);

    try {
        // Zero means that the section was skipped; its line is then left out of the summary.
        double batch = 0;
        if (!parser.isSet("no-embedded"))
            compare(QStringLiteral("Rename, embedded engine"), dir, makeMaster(dir, shape), shape, rounds, nullptr);
        if (!parser.isSet("no-forced-writes-off"))
            compare(QStringLiteral("Rename, embedded engine, forced writes off"), dir,
                    makeMasterWithoutForcedWrites(dir, shape), shape, rounds, nullptr, true);
        if (!parser.isSet("no-batch"))
            batch = batchAgainstSingle(dir, shape, rounds);
        double chain = 0;
        // At most three rounds, since each one renames every database of the chain twice.
        if (!parser.isSet("no-chain"))
            chain = chainAgainstSequential(dir, shape, std::min(rounds, 3));
        if (!parser.isSet("no-server"))
            for (const fixture::ServerVersion version : kServers)
                overServer(version, dir, shape, rounds);
        if (!parser.isSet("no-distance")) {
            QString reason;
            if (fixture::FirebirdServer::available(&reason))
                distance(dir, shape, std::min(rounds, 3));
            else
                std::printf("\ndistance: skipped (%s)\n", qPrintable(reason));
        }
        if (!parser.isSet("no-far")) {
            QString reason;
            if (fixture::FirebirdServer::available(&reason))
                farShops(dir, smoke ? 3 : parser.value("far-members").toInt(),
                         smoke ? 20 : parser.value("far-pairs").toInt(), smoke ? 1 : std::min(rounds, 3), smoke);
            else
                std::printf("\nfar shops: skipped (%s)\n", qPrintable(reason));
        }
        if (!parser.isSet("no-scaling"))
            scaling(dir, smoke ? 1 : 3, smoke);
        // One switch covers both sections. planCost points the settings at a file of its own, so
        // it does not depend on what lookups has set up.
        if (!parser.isSet("no-lookups")) {
            lookups(dir, smoke);
            planCost(dir, shape);
        }
        // These two sections return their ratio instead of calling headline, so their lines are
        // made here and come last in the summary.
        if (batch > 0)
            headlines.push_back(QStringLiteral("batch-%1/single embedded: %2 (target: at most 1.3)")
                                    .arg(kBatchPairs)
                                    .arg(batch, 0, 'f', 2)
                                    .toStdString());
        if (chain > 0)
            headlines.push_back(QStringLiteral("chain-%1/sequential embedded: %2 (target: at most 1.1)")
                                    .arg(kChainSize)
                                    .arg(chain, 0, 'f', 2)
                                    .toStdString());
        std::printf("\nAgainst the targets:\n");
        for (const std::string &line : headlines)
            std::printf("  %s\n", line.c_str());
    } catch (const std::exception &error) {
        // A failed copy, a server that does not start or a wrong count arrives here. The tables
        // printed so far stand, but the summary against the targets is not reached.
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
