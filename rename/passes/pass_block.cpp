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
// The server compiles at most 256 contexts (each table or derived table a statement reads) into
// one request; a statement over a list takes five (its table, the list's derived table, and the
// recursive query that reads the list's rows), one over a single pair two.
constexpr qsizetype kBlockContexts = 250;

qsizetype statementContexts(const BlockTable &table)
{
    return table.pairs.size() == 1 ? 2 : 5;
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

// "MERGE INTO t USING (<the pairs>) ON t.c = P.O WHEN MATCHED THEN UPDATE SET c = P.N", or
// "SELECT COUNT(*) FROM t JOIN (<the old codes>) ON t.c = P.C"; `list` names the list's variable.
// A single pair: "UPDATE t SET c = :N WHERE c = :O" or "SELECT COUNT(*) FROM t WHERE c = :O", with
// the pair's variables `single`.
QByteArray statementText(const BlockTable &table, BlockWork work, const QByteArray &list, const CodeList &codes,
                         qsizetype single)
{
    const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
    if (table.pairs.size() == 1 && work == BlockWork::Rename)
        return "UPDATE " + target + " SET " + column + " = :" + newVariable(single) + " WHERE " + column +
               " = :" + oldVariable(single) + "; R = ROW_COUNT; ";
    if (table.pairs.size() == 1)
        return "SELECT COUNT(*) FROM " + target + " WHERE " + column + " = :" + oldVariable(single) + " INTO :R; ";
    if (work == BlockWork::Rename)
        return "MERGE INTO " + target + " T USING " + codeListSource(list, codes, columnType(table), true) +
               " P ON T." + column + " = P.O WHEN MATCHED THEN UPDATE SET " + column + " = P.N; R = ROW_COUNT; ";
    return "SELECT COUNT(*) FROM " + target + " T JOIN " + codeListSource(list, codes, columnType(table), false) +
           " P ON T." + column + " = P.C INTO :R; ";
}

// The statement's text with the longest numbers its list could have, and its share of the rest:
// for a single pair, its variables' declarations and assignments.
qsizetype statementBytes(const BlockTable &table, BlockWork work)
{
    const CodeList widest{{}, 99999, 9999};
    const qsizetype text = statementText(table, work, ":L999", widest, 9999).size() + 80;
    if (table.pairs.size() > 1)
        return text;
    return text + 2 * (quotedIdentifier(table.table).size() + quotedIdentifier(table.column).size() + 150);
}

// The codes a statement's list holds for its pairs: old and new code of each to rename, the old
// codes to count.
QStringList listedCodes(const QList<CodePair> &pairs, const QList<qsizetype> &indices, BlockWork work)
{
    QStringList codes;
    for (qsizetype index : indices) {
        codes << pairs[index].oldCode;
        if (work == BlockWork::Rename)
            codes << pairs[index].newCode;
    }
    return codes;
}

} // namespace

CodeListLimits blockListLimits(const db::SqlConnection &connection, const QList<CodePair> &pairs, BlockWork work)
{
    QList<qsizetype> every(pairs.size());
    std::iota(every.begin(), every.end(), 0);
    return codeListLimits(connection, listedCodes(pairs, every, work), work == BlockWork::Rename ? 2 : 1);
}

bool BlockBudget::take(const BlockTable &statement)
{
    const qsizetype size = statementBytes(statement, work_);
    const qsizetype message =
        lists_.contains(statement.pairs) ? 0 : statement.pairs.size() * limits_.messageBytesPerRow;
    const qsizetype contexts = statementContexts(statement);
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
                if (work == BlockWork::Rename) {
                    declarations += "DECLARE " + newVariable(v) + ' ' + columnType(table) + "; ";
                    assignments += newVariable(v) + " = " + listedCode(name, lists[list], 1) + "; ";
                }
            }
            single = singleOf[key];
        }
        // Each statement answers as soon as it is done: the run shows the table the server is at.
        statements += statementText(table, work, name, lists[list], single) + "K = " + number(k) + "; SUSPEND; ";
    }
    const QByteArray sql = "EXECUTE BLOCK (" + parameters + ") RETURNS (K INTEGER, R BIGINT) AS " + declarations +
                           "BEGIN IF (" + checks + ") THEN BEGIN K = " + number(kListMisread) +
                           "; R = 0; SUSPEND; EXIT; END " + assignments + statements + "END";
    QStringList texts;
    for (const CodeList &list : lists)
        texts << list.text;
    qsizetype expected = 0;
    bool misread = false;
    channels.connection.queryEachRow(db::EncodedSql{sql}, texts, [&](const driver::Row &row) {
        const qsizetype k = row.size() == 2 && row[0] ? QByteArray::fromStdString(*row[0]).toLongLong() : -2;
        if (k == kListMisread) {
            misread = true;
            return;
        }
        if (k != expected || !row[1])
            return; // counted as a missing answer below
        ++expected;
        post({k, QByteArray::fromStdString(*row[1]).toULongLong()});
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
