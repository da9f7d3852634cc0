#include "pass_block.h"

#include "db/db_error.h"
#include "rename_statement.h"

#include <QHash>

#include <numeric>

namespace vondal::rename {
namespace {

// A block's text: well within the 64 KB that a statement's text could have in older servers, and
// small enough that the server compiles it in a moment.
constexpr qsizetype kBlockBytes = 48 * 1024;
// The server compiles at most 256 contexts (each table or derived table a statement reads or
// writes) into one request. A statement over a single pair takes two, over a list five (its
// table, the list's derived table, and the recursive query that reads the list's rows), two more
// when the list is read code by code (a second start of the recursion, and the union of the two),
// and one more to rename through a list, whose UPDATE is a statement of its own. Measured on
// Firebird 3 with blocks of N statements: 32 list renames fit, 33 do not.
constexpr qsizetype kBlockContexts = 250;

qsizetype statementContexts(const BlockTable &table, BlockWork work)
{
    if (table.pairs.size() == 1)
        return 2;
    switch (work) {
    case BlockWork::Rename:
        return 8;
    case BlockWork::Forecast:
        return 7;
    case BlockWork::Count:
        break;
    }
    return 5;
}
// A request's parameters are one message, whose format is a record's: at most 64 KB.
constexpr qsizetype kMessageBytes = 60 * 1024;
// Answered in place of a statement's index when a list's length reads otherwise than it was
// sent: its slots would be misread.
constexpr qsizetype kListMisread = -1;

QByteArray number(qsizetype n)
{
    return QByteArray::number(n);
}

QByteArray columnType(const BlockTable &table)
{
    return "TYPE OF COLUMN " + quotedIdentifier(table.table) + '.' + quotedIdentifier(table.column);
}

// The variables that hold a single pair's codes in a column's type, assigned once per block: a
// code read from the list in the statement itself would be read again for every row.
QByteArray oldVariable(qsizetype k)
{
    return "O" + number(k);
}
QByteArray newVariable(qsizetype k)
{
    return "N" + number(k);
}
// The new code of the row a list's statement k renames, in its column's type.
QByteArray newCodeVariable(qsizetype k)
{
    return "W" + number(k);
}

// The statement of `table` (the k-th of its block) over its pairs. A single pair's codes are the
// variables `single`; many pairs' are the list `list`, read as rows X (a code) and N (an old
// code's new code; none for a new code).
//   Rename:   FOR SELECT each row of an old or new code; an old code's row is renamed where it
//             stands, a new code's counted;
//   Forecast: one SELECT counting both, by the pair for a list;
//   Count:    SELECT COUNT(*) of the rows of the listed codes.
// Sets R, and M, the rows already holding a new code. A list's statement answers a row for the
// rows of each new code it meets (`mergeAnswer`), before its own.
QByteArray statementText(const BlockTable &table, qsizetype k, BlockWork work, const QByteArray &list,
                         const CodeList &codes, qsizetype single)
{
    const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
    if (table.pairs.size() == 1) {
        const QByteArray oldCode = ':' + oldVariable(single), newCode = ':' + newVariable(single);
        switch (work) {
        case BlockWork::Rename: {
            const QByteArray cursor = "Q" + number(k);
            return "R = 0; M = 0; FOR SELECT " + column + " FROM " + target + " WHERE " + column + " = " + oldCode +
                   " OR " + column + " = " + newCode + " AS CURSOR " + cursor + " DO IF (" + cursor + '.' + column +
                   " = " + oldCode + ") THEN BEGIN UPDATE " + target + " SET " + column + " = " + newCode +
                   " WHERE CURRENT OF " + cursor + "; R = R + 1; END ELSE M = M + 1; ";
        }
        case BlockWork::Forecast:
            return "SELECT COUNT(IIF(" + column + " = " + oldCode + ", 1, NULL)), COUNT(IIF(" + column + " = " +
                   oldCode + ", NULL, 1)) FROM " + target + " WHERE " + column + " = " + oldCode + " OR " + column +
                   " = " + newCode + " INTO :R, :M; ";
        case BlockWork::Count:
            return "SELECT COUNT(*) FROM " + target + " WHERE " + column + " = " + oldCode + " INTO :R; M = 0; ";
        }
    }
    // A merge's row: K the statement, P the pair's index in its list, RR the rows.
    const QByteArray mergeAnswer = "BEGIN K = " + number(k) + "; M = RR; SUSPEND; END ";
    switch (work) {
    case BlockWork::Rename: {
        const QByteArray renamed = newCodeVariable(k);
        return "R = 0; RR = 1; FOR SELECT T.RDB$DB_KEY, P.N, P.I FROM " + target + " T JOIN " +
               codeListByCode(list, codes, columnType(table)) + " P ON T." + column + " = P.X INTO :DK, :" + renamed +
               ", :P DO IF (" + renamed + " IS NULL) THEN " + mergeAnswer + "ELSE BEGIN UPDATE " + target + " SET " +
               column + " = :" + renamed + " WHERE RDB$DB_KEY = :DK; R = R + 1; END " + "M = 0; ";
    }
    case BlockWork::Forecast:
        return "R = 0; FOR SELECT P.I, COUNT(P.N), COUNT(*) - COUNT(P.N) FROM " + target + " T JOIN " +
               codeListByCode(list, codes, columnType(table)) + " P ON T." + column + " = P.X GROUP BY P.I INTO :P, " +
               ":M, :RR DO BEGIN R = R + M; IF (RR > 0) THEN " + mergeAnswer + "END M = 0; ";
    case BlockWork::Count:
        break;
    }
    return "SELECT COUNT(*) FROM " + target + " T JOIN " + codeListSource(list, codes, columnType(table), false) +
           " P ON T." + column + " = P.C INTO :R; M = 0; ";
}

// The statement's text with the longest numbers its list could have, and its share of the rest:
// for a single pair, its variables' declarations and assignments.
qsizetype statementBytes(const BlockTable &table, BlockWork work)
{
    const CodeList widest{{}, 99999, 9999};
    const qsizetype text = statementText(table, 9999, work, ":L999", widest, 9999).size() + 80;
    if (table.pairs.size() > 1)
        return text + (work == BlockWork::Rename ? columnType(table).size() + 20 : 0);
    return text + 2 * (quotedIdentifier(table.table).size() + quotedIdentifier(table.column).size() + 150);
}

// The codes a statement's list holds for its pairs: old and new code of each to rename, the old
// codes to count.
QStringList listedCodes(const QList<CodePair> &pairs, const QList<qsizetype> &indices, BlockWork work)
{
    QStringList codes;
    for (qsizetype index : indices) {
        codes << pairs[index].oldCode;
        if (work != BlockWork::Count)
            codes << pairs[index].newCode;
    }
    return codes;
}

} // namespace

CodeListLimits blockListLimits(const db::SqlConnection &connection, const QList<CodePair> &pairs, BlockWork work)
{
    QList<qsizetype> every(pairs.size());
    std::iota(every.begin(), every.end(), 0);
    return codeListLimits(connection, listedCodes(pairs, every, work), work == BlockWork::Count ? 1 : 2);
}

bool BlockBudget::take(const BlockTable &statement)
{
    const qsizetype size = statementBytes(statement, work_);
    const qsizetype message =
        lists_.contains(statement.pairs) ? 0 : statement.pairs.size() * limits_.messageBytesPerRow;
    const qsizetype contexts = statementContexts(statement, work_);
    if (statements_ > 0 && (bytes_ + size > kBlockBytes || contexts_ + contexts > kBlockContexts ||
                            messageBytes_ + message > kMessageBytes))
        return false;
    ++statements_;
    bytes_ += size;
    contexts_ += contexts;
    messageBytes_ += message;
    lists_.insert(statement.pairs);
    return true;
}

PassCursor nextChunk(const PlannedPass &pass, PassCursor at, qsizetype most, BlockWork work, CodeListLimits limits,
                     QList<BlockTable> &chunk)
{
    chunk.clear();
    const QByteArray column = columnName(pass.column).toLatin1();
    BlockBudget budget(work, limits);
    while (at.table < pass.tables.size() && chunk.size() < most) {
        const PlannedTable &planned = pass.tables[at.table];
        if (at.pair >= planned.pairs.size()) {
            at = {at.table + 1, 0};
            continue;
        }
        const BlockTable statement{at.table, planned.table, column, planned.type,
                                   planned.pairs.mid(at.pair, limits.rowsPerList)};
        if (!budget.take(statement))
            break;
        chunk << statement;
        at.pair += statement.pairs.size();
    }
    // A table whose pairs are all in chunks is passed: the next chunk starts at the next table.
    while (at.table < pass.tables.size() && at.pair >= pass.tables[at.table].pairs.size() &&
           (at.pair > 0 || pass.tables[at.table].pairs.isEmpty()))
        at = {at.table + 1, 0};
    return at;
}

void runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs, BlockWork work,
                  const PostAnswer &post)
{
    // One list per distinct set of pairs: the tables of a pass mostly share one.
    QHash<QList<qsizetype>, qsizetype> listOf;
    QList<CodeList> lists;
    // A single pair's variables, one set per column type and list.
    QHash<std::pair<ColumnType, qsizetype>, qsizetype> singleOf;
    QByteArray parameters, checks, declarations, assignments, statements;
    bool renamesThroughList = false;
    for (qsizetype k = 0; k < tables.size(); ++k) {
        const BlockTable &table = tables[k];
        if (!listOf.contains(table.pairs)) {
            const QStringList codes = listedCodes(pairs, table.pairs, work);
            const QByteArray name = "L" + number(lists.size());
            listOf.insert(table.pairs, lists.size());
            lists << encodedCodeList(channels.connection, codes);
            parameters += (parameters.isEmpty() ? "" : ", ") + name + ' ' +
                          codeListType(channels.connection, lists.last()) + " = ?";
            checks +=
                (checks.isEmpty() ? "" : " OR ") + ("CHAR_LENGTH(:" + name + ") <> ") + number(lists.last().units);
        }
        const qsizetype list = listOf[table.pairs];
        const QByteArray name = ":L" + number(list);
        qsizetype single = -1;
        if (table.pairs.size() == 1) {
            const std::pair<ColumnType, qsizetype> key{table.type, list};
            if (!singleOf.contains(key)) {
                const qsizetype v = singleOf.size();
                singleOf.insert(key, v);
                declarations += "DECLARE " + oldVariable(v) + ' ' + columnType(table) + "; ";
                assignments += oldVariable(v) + " = " + listedCode(name, lists[list], 0) + "; ";
                if (work != BlockWork::Count) {
                    declarations += "DECLARE " + newVariable(v) + ' ' + columnType(table) + "; ";
                    assignments += newVariable(v) + " = " + listedCode(name, lists[list], 1) + "; ";
                }
            }
            single = singleOf[key];
        } else if (work == BlockWork::Rename) {
            declarations += "DECLARE " + newCodeVariable(k) + ' ' + columnType(table) + "; ";
            renamesThroughList = true;
        }
        // Each statement answers as soon as it is done: the run shows the table the server is at.
        statements +=
            statementText(table, k, work, name, lists[list], single) + "P = NULL; K = " + number(k) + "; SUSPEND; ";
    }
    // A row's address, for a list's statement to rename the row it read.
    if (renamesThroughList)
        declarations += "DECLARE DK CHAR(8) CHARACTER SET OCTETS; ";
    const QByteArray sql = "EXECUTE BLOCK (" + parameters + ") RETURNS (K INTEGER, R BIGINT, M BIGINT, P INTEGER) AS " +
                           declarations + "DECLARE RR BIGINT; BEGIN IF (" + checks +
                           ") THEN BEGIN K = " + number(kListMisread) + "; R = 0; M = 0; SUSPEND; EXIT; END " +
                           assignments + statements + "END";
    QStringList texts;
    for (const CodeList &list : lists)
        texts << list.text;
    qsizetype expected = 0;
    bool misread = false;
    QMap<qsizetype, quint64> merged; // the statement under way's, by the run's pair
    channels.connection.queryEachRow(db::EncodedSql{sql}, texts, [&](const driver::Row &row) {
        const auto number = [&](int i) { return QByteArray::fromStdString(*row[i]).toLongLong(); };
        const qsizetype k = row.size() == 4 && row[0] ? number(0) : -2;
        if (k == kListMisread) {
            misread = true;
            return;
        }
        if (k != expected || !row[2])
            return; // counted as a missing answer below
        const BlockTable &table = tables[k];
        if (row[3]) {
            if (const qsizetype pair = number(3); pair >= 0 && pair < table.pairs.size())
                merged[table.pairs[pair]] += static_cast<quint64>(number(2));
            return;
        }
        if (!row[1])
            return;
        if (table.pairs.size() == 1 && number(2) > 0)
            merged[table.pairs.first()] = static_cast<quint64>(number(2));
        ++expected;
        post({k, static_cast<quint64>(number(1)), merged});
        merged.clear();
    });
    if (misread)
        throw db::DbError(QStringLiteral("The server read a list of codes at another length than it was sent"));
    if (expected != tables.size())
        throw db::DbError(
            QStringLiteral("The server answered %1 row counts for %2 tables").arg(expected).arg(tables.size()));
}

QList<quint64> runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs,
                            BlockWork work)
{
    QList<quint64> rows;
    runPassBlock(channels, tables, pairs, work, [&rows](const StatementAnswer &answer) { rows << answer.rows; });
    return rows;
}

bool answersTableByTable(const db::SqlConnection &connection)
{
    return !db::reachedThroughServer(connection.configuredDatabase());
}

QList<QByteArray> tablesUnderway(const QList<BlockTable> &chunk, qsizetype answered, bool byTable)
{
    QList<QByteArray> tables;
    for (qsizetype k = answered; k < chunk.size() && (!byTable || tables.isEmpty()); ++k)
        if (tables.isEmpty() || tables.last() != chunk[k].table)
            tables << chunk[k].table;
    return tables;
}

} // namespace vondal::rename
