#include "pass_block.h"

#include "db/db_error.h"
#include "rename_statement.h"

#include <QHash>

namespace vondal::rename {
namespace {

// Pairs per joined statement: each adds one branch to the statement's source. The server joins
// each row to the pairs through a hash table, so a row costs about the same for 100 pairs as for
// one, where a list of comparisons would cost one per pair on every row.
constexpr qsizetype kPairsPerStatement = 100;

// A block's text: well within the 64 KB that a statement's text could have in older servers, and
// small enough that the server compiles it in a moment.
constexpr qsizetype kBlockBytes = 48 * 1024;
// The server compiles at most 256 contexts (each table or derived table a statement reads) into
// one request.
constexpr qsizetype kBlockContexts = 250;

QByteArray number(qsizetype n)
{
    return QByteArray::number(n);
}

// The variables holding pair p's codes in the type of the chunk's t-th distinct type.
QByteArray oldVariable(qsizetype type, qsizetype pair)
{
    return "O" + number(type) + "_" + number(pair);
}
QByteArray newVariable(qsizetype type, qsizetype pair)
{
    return "N" + number(type) + "_" + number(pair);
}

// "UPDATE t SET c = :N WHERE c = :O" for one pair; "MERGE INTO t USING (<the pairs>) ON t.c =
// P.O WHEN MATCHED THEN UPDATE SET c = P.N" for many.
QByteArray renameStatement(const BlockTable &table, qsizetype type)
{
    const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
    if (table.pairs.size() == 1)
        return "UPDATE " + target + " SET " + column + " = :" + newVariable(type, table.pairs.first()) + " WHERE " +
               column + " = :" + oldVariable(type, table.pairs.first()) + "; ";
    QByteArray sql = "MERGE INTO " + target + " T USING (";
    for (qsizetype i = 0; i < table.pairs.size(); ++i)
        sql += (i ? " UNION ALL SELECT :" : "SELECT :") + oldVariable(type, table.pairs[i]) +
               " OLD_CODE, :" + newVariable(type, table.pairs[i]) + " NEW_CODE FROM RDB$DATABASE";
    return sql + ") P ON T." + column + " = P.OLD_CODE WHEN MATCHED THEN UPDATE SET " + column + " = P.NEW_CODE; ";
}

// "SELECT COUNT(*) FROM t WHERE c IN (:O, ...)": the rows holding any of the old codes.
QByteArray countStatement(const BlockTable &table, qsizetype type)
{
    QByteArray codes;
    for (qsizetype pair : table.pairs)
        codes += (codes.isEmpty() ? ":" : ", :") + oldVariable(type, pair);
    return "SELECT COUNT(*) FROM " + quotedIdentifier(table.table) + " WHERE " + quotedIdentifier(table.column) +
           " IN (" + codes + ") INTO :R; ";
}

// About how many bytes of the block's text a statement takes: its own text, and the declaration
// and assignment of its pairs' variables (shared with other statements of the same type, counted
// for each: generous).
qsizetype statementBytes(const BlockTable &table, BlockWork work)
{
    const qsizetype names = quotedIdentifier(table.table).size() + quotedIdentifier(table.column).size();
    const qsizetype text =
        work == BlockWork::Rename ? renameStatement(table, 0).size() : countStatement(table, 0).size();
    return text + 60 + table.pairs.size() * 2 * (names + 60);
}
// Contexts, as Firebird 3 counts them: an UPDATE or a SELECT COUNT takes two (128 of them
// compile, 129 do not), a MERGE of 100 pairs 104 (one for each branch of its source, and four).
qsizetype statementContexts(const BlockTable &table, BlockWork work)
{
    return work == BlockWork::Count || table.pairs.size() == 1 ? 2 : table.pairs.size() + 4;
}

} // namespace

PassCursor nextChunk(const PlannedPass &pass, PassCursor at, qsizetype most, BlockWork work, QList<BlockTable> &chunk)
{
    chunk.clear();
    const QByteArray column = columnName(pass.column).toLatin1();
    qsizetype bytes = 0, contexts = 0;
    while (at.table < pass.tables.size() && chunk.size() < most) {
        const PlannedTable &planned = pass.tables[at.table];
        if (at.pair >= planned.pairs.size()) {
            at = {at.table + 1, 0};
            continue;
        }
        const BlockTable statement{at.table, planned.table, column, planned.type,
                                   planned.pairs.mid(at.pair, kPairsPerStatement)};
        const qsizetype size = statementBytes(statement, work), reads = statementContexts(statement, work);
        if (!chunk.isEmpty() && (bytes + size > kBlockBytes || contexts + reads > kBlockContexts))
            break;
        bytes += size;
        contexts += reads;
        chunk << statement;
        at.pair += statement.pairs.size();
    }
    // A table whose pairs are all in chunks is passed: the next chunk starts at the next table.
    while (at.table < pass.tables.size() && at.pair >= pass.tables[at.table].pairs.size() &&
           (at.pair > 0 || pass.tables[at.table].pairs.isEmpty()))
        at = {at.table + 1, 0};
    return at;
}

db::EncodedSql passBlock(const QList<BlockTable> &tables, const QList<CodePair> &pairs, BlockWork work,
                         const QByteArray &codeType)
{
    // One set of variables per distinct column type, declared after its first column, holding
    // the codes of the pairs its tables use.
    QList<const BlockTable *> typeColumns;
    QHash<ColumnType, qsizetype> typeIndex;
    QList<QList<bool>> used;
    for (const BlockTable &table : tables) {
        if (!typeIndex.contains(table.type)) {
            typeIndex.insert(table.type, typeColumns.size());
            typeColumns << &table;
            used.append(QList<bool>(pairs.size(), false));
        }
        for (qsizetype pair : table.pairs)
            used[typeIndex[table.type]][pair] = true;
    }
    QByteArray sql = "EXECUTE BLOCK (";
    for (qsizetype p = 0; p < pairs.size(); ++p)
        sql += (p ? ", PO" : "PO") + number(p) + ' ' + codeType + " = ?, PN" + number(p) + ' ' + codeType + " = ?";
    sql += ") RETURNS (ROWS_CHANGED VARCHAR(" + number(tables.size() * 21 + 1) +
           ") CHARACTER SET ASCII) AS DECLARE R BIGINT; ";
    QByteArray assignments;
    for (qsizetype t = 0; t < typeColumns.size(); ++t) {
        const QByteArray type = "TYPE OF COLUMN " + quotedIdentifier(typeColumns[t]->table) + '.' +
                                quotedIdentifier(typeColumns[t]->column) + "; ";
        for (qsizetype p = 0; p < pairs.size(); ++p) {
            if (!used[t][p])
                continue;
            sql += "DECLARE " + oldVariable(t, p) + ' ' + type;
            assignments += oldVariable(t, p) + " = :PO" + number(p) + "; ";
            if (work == BlockWork::Rename) {
                sql += "DECLARE " + newVariable(t, p) + ' ' + type;
                assignments += newVariable(t, p) + " = :PN" + number(p) + "; ";
            }
        }
    }
    sql += "BEGIN ROWS_CHANGED = ''; " + assignments;
    for (const BlockTable &table : tables) {
        const qsizetype type = typeIndex[table.type];
        sql +=
            work == BlockWork::Rename ? renameStatement(table, type) + "R = ROW_COUNT; " : countStatement(table, type);
        sql += "ROWS_CHANGED = ROWS_CHANGED || R || ','; ";
    }
    return {sql + "SUSPEND; END"};
}

QList<quint64> runPassStatements(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs)
{
    QList<quint64> rows;
    for (const BlockTable &table : tables) {
        const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
        const QByteArray typed = "CAST(? AS TYPE OF COLUMN " + target + "." + column + ")";
        QByteArray sql = "MERGE INTO " + target + " T USING (";
        QStringList params;
        for (qsizetype i = 0; i < table.pairs.size(); ++i) {
            sql +=
                (i ? " UNION ALL SELECT " : "SELECT ") + typed + " OLD_CODE, " + typed + " NEW_CODE FROM RDB$DATABASE";
            params << pairs[table.pairs[i]].oldCode << pairs[table.pairs[i]].newCode;
        }
        sql += ") P ON T." + column + " = P.OLD_CODE WHEN MATCHED THEN UPDATE SET " + column + " = P.NEW_CODE";
        rows << channels.statements.execute(db::EncodedSql{sql}, params);
    }
    return rows;
}

QList<quint64> runPassBlock(db::Channels &channels, const QList<BlockTable> &tables, const QList<CodePair> &pairs,
                            BlockWork work)
{
    // Only the pairs that the chunk's tables use become its parameters.
    QHash<qsizetype, qsizetype> slotOf;
    QList<CodePair> used;
    QList<BlockTable> chunk = tables;
    qsizetype longest = 0;
    for (BlockTable &table : chunk)
        for (qsizetype &pair : table.pairs) {
            if (!slotOf.contains(pair)) {
                slotOf.insert(pair, used.size());
                used << pairs[pair];
                longest = std::max({longest, pairs[pair].oldCode.size(), pairs[pair].newCode.size()});
            }
            pair = slotOf[pair];
        }
    channels.lookup.lookupOneRow(passBlock(chunk, used, work, codeParameterType(channels.connection, longest)), [&] {
        QStringList params;
        for (const CodePair &pair : used)
            params << pair.oldCode << pair.newCode;
        return params;
    }());
    const QStringList answers = channels.lookup.fieldAsString(0).split(u',', Qt::SkipEmptyParts);
    if (answers.size() != tables.size())
        throw db::DbError(
            QStringLiteral("The server answered %1 row counts for %2 tables").arg(answers.size()).arg(tables.size()));
    QList<quint64> rows;
    for (const QString &answer : answers)
        rows << answer.toULongLong();
    return rows;
}

} // namespace vondal::rename
