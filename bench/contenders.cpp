/*
 * Times several ways of renaming an employee code in a shop database: the program's own single,
 * batch and chain runs, isql scripts and a server-side EXECUTE BLOCK, with two read-only runs
 * beside them. The contenders take a target and the shape of its data and return elapsed seconds.
 * Those that go through the program first write a connections file and point the settings at it,
 * then build their channels, and start the clock only after that. Their outcome is checked once
 * the clock has been read, and an unexpected one throws, so a failed run yields no time.
 * countCodes reads how often the old and the new codes occur in the numbered tables.
 */
#include "contenders.h"

#include "app/form/form_rename.h"
#include "db/at_once.h"
#include "db/lookup_channel.h"
#include "db/statement_channel.h"
#include "db/transaction_scope.h"
#include "fixture/channels.h"
#include "fixture/database_fixture.h"
#include "fixture/recording_form.h"
#include "fixture/settings_fixture.h"
#include "rename/chain/chain_rename.h"
#include "rename/plan/table_discovery.h"
#include "rename/request/batch.h"
#include "rename/run/dry_run.h"
#include "rename/run/rename_run.h"

#include <QDir>
#include <QElapsedTimer>

#include <deque>
#include <stdexcept>

namespace vondal::bench {
namespace {

// With -b isql stops at the first failing statement instead of going on with the rest of the
// script. An empty password leaves the option out altogether, and the database comes last as the
// positional argument.
QStringList isqlLogin(const Target &target)
{
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (!target.password.isEmpty())
        args << QStringLiteral("-password") << target.password;
    return args << target.database;
}

// The clock spans the whole runIsql call, so starting isql and logging in count as well as the
// statements. 2,500,000,000 ns come back as 2.5.
double timeIsql(const Target &target, const QString &script)
{
    QElapsedTimer clock;
    clock.start();
    fixture::runIsql(isqlLogin(target), script.toUtf8());
    return clock.nsecsElapsed() / 1e9;
}

// Writes one UPDATE per table and column, with EMPLOYEE in the EMPLOYEE_ID pass only. Two tables
// give 3 + 2 = 5 updates; with commitEach the script has 6 COMMITs, the last of which finds
// nothing left to commit.
QString updates(const fixture::ShopShape &shape, bool commitEach)
{
    // The catalog's order: EMPLOYEE sorts before the T tables in the first pass.
    QString script;
    for (const char *column : {"EMPLOYEE_ID", "CHG_USER"}) {
        QStringList tables;
        if (QLatin1String(column) == QLatin1String("EMPLOYEE_ID"))
            tables << QStringLiteral("EMPLOYEE");
        for (int t = 1; t <= shape.tables; ++t)
            tables << fixture::tableName(t);
        for (const QString &table : tables) {
            // The four-argument arg() fills all places in one pass, so a percent sign inside a
            // code is not taken for another place.
            script += QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE %2 = '%4';\n")
                          .arg(table, QLatin1String(column), QLatin1String(kNewCode), shape.oldCode);
            if (commitEach)
                script += QStringLiteral("COMMIT;\n");
        }
    }
    return script + QStringLiteral("COMMIT;\n");
}

// The program's channels take their database from the settings, so callers run this before they
// construct Channels. The file has a fixed name in the temporary directory and is overwritten by
// the next call, so two targets cannot be set up side by side.
void useConnection(const Target &target)
{
    fixture::ConnectionOptions options;
    options.database = target.database;
    // An empty password keeps the default that ConnectionOptions brings along.
    if (!target.password.isEmpty())
        options.password = target.password;
    const QString file = QDir::temp().filePath(QStringLiteral("vondal-bench-connections.ini"));
    fixture::writeFile(file, fixture::connectionsFileText(options).toUtf8());
    fixture::pointSettingsAt(QDir::temp().filePath(QStringLiteral("vondal-bench-config")), file);
}

double ours(const Target &target, const fixture::ShopShape &shape)
{
    useConnection(target);
    fixture::Channels db;
    fixture::RecordingForm form;
    form.oldText = shape.oldCode;
    form.newText = QLatin1String(kNewCode);
    QElapsedTimer clock;
    clock.start();
    // Opened inside the clock, since the isql contenders pay for their login too.
    db.connection.open();
    (void)app::renameFromForm(form, db);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The list must hold exactly this one message; an additional warning or question fails the run
    // just as an error does.
    if (form.messages != QStringList{QStringLiteral("Information: 處理完成..!")})
        throw std::runtime_error(("the rename run said: " + form.messages.join(u'\n')).toStdString());
    return seconds;
}

// Builds the batch as text, one "old,new" line per code, before the clock starts. Parsing it and
// checking it against the database are part of the measured time, as is the run itself.
double oursBatch(const Target &target, const fixture::ShopShape &shape)
{
    QByteArray file;
    for (int k = 1; k <= shape.batchCodes; ++k)
        file += (fixture::batchOldCode(k) + u',' + batchNewCode(k) + u'\n').toUtf8();
    useConnection(target);
    fixture::Channels db;
    rename::Progress progress;
    QElapsedTimer clock;
    clock.start();
    rename::Batch batch = rename::parseBatch(file);
    rename::checkBatchAgainstDatabase(batch, db.lookup);
    // A refused batch stops here, before runRename could change anything.
    if (!batch.problems.isEmpty())
        throw std::runtime_error(("the batch was refused: " + batch.problems.first().text).toStdString());
    const rename::RunEnd end = rename::runRename({batch.pairs, rename::RenameRequest::Checks::Batch}, db, progress);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (end.outcome != rename::Outcome::Renamed)
        throw std::runtime_error(("the batch run ended: " + end.detail).toStdString());
    return seconds;
}

// The dry run as the command line's --dry-run makes it: the codes' checks, then the rows of each
// table and column counted, with the merges it would ask about, in a read-only transaction.
double oursDryRun(const Target &target, const fixture::ShopShape &shape)
{
    useConnection(target);
    fixture::Channels db;
    QElapsedTimer clock;
    clock.start();
    db.connection.open();
    const QList<rename::RowsToRename> counts =
        rename::countRowsToRename(db, rename::CodePair{0, shape.oldCode, QLatin1String(kNewCode)});
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Without this check, a run that found no table to count would pass for a very fast one.
    if (counts.isEmpty())
        throw std::runtime_error("the dry run counted no table");
    return seconds;
}

double isqlOneCommit(const Target &target, const fixture::ShopShape &shape)
{
    return timeIsql(target, updates(shape, false));
}

// Differs from isqlOneCommit only in the COMMIT after each UPDATE, so the gap between the two
// shows what the many small transactions cost.
double isqlCommitEach(const Target &target, const fixture::ShopShape &shape)
{
    return timeIsql(target, updates(shape, true));
}

// One pass of the block: the program's own catalog query drives it, so both find the same tables.
// The query answers each column's type after its table; the block takes the table alone.
QString executeBlockPass(rename::CodeColumn column)
{
    // The alias list after D must name as many columns as the catalog query returns, 11 here, or
    // the server rejects the block; a change to that query has to be followed here. TRIM removes
    // padding from the table name, and doubling the quotes keeps a name such as A"B valid inside
    // its own quotes. The two question marks are bound by position, the new code first.
    return QStringLiteral(
               "  FOR SELECT D.T FROM (%1) D (T, C1, C2, C3, C4, C5, C6, C7, C8, C9, N) INTO :T DO\n"
               "    EXECUTE STATEMENT ('UPDATE \"' || REPLACE(TRIM(T), '\"', '\"\"') || '\" SET %2 = ? WHERE %2 = ?')\n"
               "      (:NEW_CODE, :OLD_CODE);\n")
        .arg(rename::tablesHavingColumnQuery(column), rename::columnName(column));
}

double executeBlock(const Target &target, const fixture::ShopShape &shape)
{
    // SET TERM moves isql's terminator to ^, so the semicolons inside the block reach the server
    // instead of cutting it into pieces. The codes are declared as VARCHAR(10), so a longer one
    // makes the block fail.
    const QString block =
        QStringLiteral("SET TERM ^ ;\n"
                       "EXECUTE BLOCK AS\n"
                       "  DECLARE T VARCHAR(63);\n"
                       "  DECLARE NEW_CODE VARCHAR(10) = '%1';\n"
                       "  DECLARE OLD_CODE VARCHAR(10) = '%2';\n"
                       "BEGIN\n"
                       "%3%4"
                       "END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n")
            .arg(QLatin1String(kNewCode), shape.oldCode, executeBlockPass(rename::CodeColumn::EmployeeId),
                 executeBlockPass(rename::CodeColumn::ChangedBy));
    return timeIsql(target, block);
}

// Counts the rows with the old code, one query after the other in a single transaction, and
// changes nothing. Two tables mean four queries; EMPLOYEE is not among them.
double lowerBound(const Target &target, const fixture::ShopShape &shape)
{
    useConnection(target);
    fixture::Channels db;
    QElapsedTimer clock;
    clock.start();
    db.connection.open();
    db::TransactionScope scope(db.connection);
    for (const char *column : {"EMPLOYEE_ID", "CHG_USER"})
        for (int t = 1; t <= shape.tables; ++t)
            db.lookup.lookup(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                 .arg(fixture::tableName(t), QLatin1String(column)),
                             {shape.oldCode});
    // Nothing was written, but ending the transaction belongs to the measured time.
    scope.commit();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

// The last value is true for the contenders that change codes and false for those that only count.
// The array's size is fixed by kContenderCount: an entry too many does not compile, while a
// missing one leaves an empty contender at the end.
const Contender kContenders[kContenderCount] = {
    {QStringLiteral("ours"), ours, true},
    {QStringLiteral("isql, one commit"), isqlOneCommit, true},
    {QStringLiteral("isql, commit each"), isqlCommitEach, true},
    {QStringLiteral("execute block"), executeBlock, true},
    {QStringLiteral("count only (bound)"), lowerBound, false},
    {QStringLiteral("ours, dry run"), oursDryRun, false},
};

// Renames one code in several databases as a single chain run. Each database gets its own section,
// SHOP1, SHOP2 and so on, in the same file that useConnection writes, so a later useConnection
// call replaces them.
double oursChain(const QList<Target> &databases, const fixture::ShopShape &shape)
{
    QString sections;
    QStringList names;
    for (qsizetype i = 0; i < databases.size(); ++i) {
        fixture::ConnectionOptions options;
        options.database = databases[i].database;
        if (!databases[i].password.isEmpty())
            options.password = databases[i].password;
        options.section = QStringLiteral("SHOP%1").arg(i + 1);
        sections += fixture::connectionsFileText(options);
        names << options.section;
    }
    const QString file = QDir::temp().filePath(QStringLiteral("vondal-bench-connections.ini"));
    fixture::writeFile(file, sections.toUtf8());
    fixture::pointSettingsAt(QDir::temp().filePath(QStringLiteral("vondal-bench-config")), file);
    // The members keep pointers to these channels. emplace_back on a deque leaves existing
    // elements where they are; a vector could move them as it grows and leave the pointers
    // dangling.
    std::deque<fixture::Channels> channels;
    QList<rename::ChainMember> members;
    for (const QString &name : names)
        members.append({name, &channels.emplace_back(name)});
    const QList<rename::CodePair> pairs{{1, shape.oldCode, QLatin1String(kNewCode)}};
    rename::Progress progress;
    QElapsedTimer clock;
    clock.start();
    const QList<rename::ChainProblem> problems = rename::checkChain(members, pairs);
    if (!problems.isEmpty())
        throw std::runtime_error(("the chain was refused: " + problems.first().text).toStdString());
    const rename::RunEnd end = rename::runChainRename(members, pairs, QStringLiteral("bench"), progress);
    // Closing the connections is still inside the clock; the outcome is looked at afterwards.
    db::allAtOnce(members.size(), [&](qsizetype i) { channels[static_cast<size_t>(i)].connection.close(); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (end.outcome != rename::Outcome::Renamed)
        throw std::runtime_error(("the chain run ended: " + end.detail).toStdString());
    return seconds;
}

// Kept out of kContenders; it takes its codes from shape.batchCodes instead of shape.oldCode.
const Contender kBatchContender{QStringLiteral("ours, batch"), oursBatch, true};

// Pads to at least four digits: 7 gives R0007, while 12345 gives R12345 and is not cut.
QString batchNewCode(int number)
{
    return QStringLiteral("R%1").arg(number, 4, 10, QLatin1Char('0'));
}

// Counts occurrences, not rows: a row with the old code in both columns adds 2. Only the numbered
// tables are read, not EMPLOYEE.
CodeCounts countCodes(const Target &target, const fixture::ShopShape &shape)
{
    useConnection(target);
    fixture::Channels db;
    CodeCounts counts;
    // A batch's codes by their prefixes: no other code of the shape starts with B or R.
    const bool batch = shape.batchCodes > 0;
    const QString match = batch ? QStringLiteral("STARTING WITH") : QStringLiteral("=");
    const QString oldCode = batch ? QStringLiteral("B") : shape.oldCode;
    const QString newCode = batch ? QStringLiteral("R") : QLatin1String(kNewCode);
    for (int t = 1; t <= shape.tables; ++t) {
        // The first sum belongs to the old code and the second to the new one, so the four
        // parameters must stay in the order old, old, new, new. A NULL column fails the comparison
        // and adds 0.
        db.lookup.lookup(QStringLiteral("SELECT SUM(IIF(EMPLOYEE_ID %2 ?, 1, 0)) + SUM(IIF(CHG_USER %2 ?, 1, 0)), "
                                        "SUM(IIF(EMPLOYEE_ID %2 ?, 1, 0)) + SUM(IIF(CHG_USER %2 ?, 1, 0)) FROM %1")
                             .arg(fixture::tableName(t), match),
                         {oldCode, oldCode, newCode, newCode});
        counts.oldCode += db.lookup.fieldAsString(0).toLongLong();
        counts.newCode += db.lookup.fieldAsString(1).toLongLong();
    }
    return counts;
}

} // namespace vondal::bench
