#include "rename_pass.h"

#include "foreign_key_error.h"
#include "rename_plan.h"
#include "rename_statement.h"

namespace vondal::rename {
namespace {

// Pairs per joined statement: each adds one branch (one stream) to the statement's source, and
// the statement's text stays well within the server's 64 KB even with long Unicode table names.
constexpr qsizetype kPairsPerStatement = 100;

// "MERGE INTO t USING (<the pairs>) ON t.c = old WHEN MATCHED THEN UPDATE SET c = new" for a
// chunk of pairs. The server joins each row to the pairs through a hash table, so a row costs
// about the same for 100 pairs as for one; a list of comparisons costs one per pair on every row
// of the table. The pairs take the column's own type, so they compare as the single rename's
// "c = ?" does, and the server refuses a code longer than the column as it refuses the single
// rename's.
db::EncodedSql joinedStatement(const QByteArray &table, const QByteArray &column, qsizetype pairs)
{
    const QByteArray target = quotedIdentifier(table);
    const QByteArray quoted = quotedIdentifier(column);
    const QByteArray typed = "CAST(? AS TYPE OF COLUMN " + target + "." + quoted + ")";
    QByteArray sql = "MERGE INTO " + target + " T USING (";
    for (qsizetype i = 0; i < pairs; ++i)
        sql +=
            (i == 0 ? "SELECT " : " UNION ALL SELECT ") + typed + " OLD_CODE, " + typed + " NEW_CODE FROM RDB$DATABASE";
    return {sql + ") P ON T." + quoted + " = P.OLD_CODE WHEN MATCHED THEN UPDATE SET " + quoted + " = P.NEW_CODE"};
}

// The rows of one table's column that the pairs rename.
quint64 renameInTable(db::StatementChannel &statements, const QByteArray &table, const QByteArray &column,
                      const QList<CodePair> &pairs)
{
    // The table's name goes into the statement exactly as the catalog holds it.
    if (pairs.size() == 1)
        return statements.execute(renameStatement(table, column), {pairs.first().newCode, pairs.first().oldCode});
    quint64 rows = 0;
    for (qsizetype first = 0; first < pairs.size(); first += kPairsPerStatement) {
        const QList<CodePair> chunk = pairs.mid(first, kPairsPerStatement);
        QStringList params;
        for (const CodePair &pair : chunk)
            params << pair.oldCode << pair.newCode;
        rows += statements.execute(joinedStatement(table, column, chunk.size()), params);
    }
    return rows;
}

void renamePass(RunReporter &reporter, db::Channels &channels, const PlannedPass &pass, const RunStop &stop)
{
    if (pass.tables.isEmpty())
        return;
    const int count = static_cast<int>(pass.tables.size());
    reporter.setGaugeMaximum(count);
    int begun = 0;
    reporter.setGaugeValue(begun);
    const QString name = columnName(pass.column);
    for (const PlannedTable &table : pass.tables) {
        stop.throwIfStopped();
        reporter.setGaugeValue(++begun);
        reporter.tableBegun(name, begun, count, table.table);
        if (!table.leftOut.isEmpty())
            reporter.tableLeftOut(name, table.table, table.leftOut);
        if (table.pairs.isEmpty())
            continue;
        if (!table.triggers.isEmpty())
            reporter.tableTriggers(name, table.table, table.triggers);
        try {
            const quint64 rows = renameInTable(channels.statements, table.table, name.toLatin1(), table.pairs);
            reporter.tableRenamed(name, table.table, rows);
        } catch (const db::DbError &error) {
            throw explainedForeignKeyError(error);
        }
    }
}

} // namespace

void renameEveryTable(RunReporter &reporter, db::Channels &channels, const QList<CodePair> &pairs, const RunStop &stop)
{
    for (const PlannedPass &pass : planRename(channels, pairs))
        renamePass(reporter, channels, pass, stop);
}

} // namespace vondal::rename
