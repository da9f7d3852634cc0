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
// when the list is read code by code in two chains (a second start of the recursion, and the
// union of the two), and one more to rename through a list, whose UPDATE is a statement of its
// own. Measured on Firebird 3 with blocks of N statements: 32 list renames in two chains fit, 33
// do not; 42 in one chain fit, 43 do not.
constexpr qsizetype kBlockContexts = 250;
qsizetype statementContexts(const BlockTable &table, BlockWork work)
{
    // A rename that reads along updates its table two ways (both columns, or the first alone):
    // three contexts (measured: 85 fit, 86 do not); its forecast, a SELECT, two as a single pair's.
    if (!table.alongColumn.isEmpty())
        return work == BlockWork::Rename ? 3 : 2;
    if (table.pairs.size() == 1)
        return 2;
    const qsizetype secondChain = chainsByCode(table.pairs.size()) == 2 ? 2 : 0;
    switch (work) {
    case BlockWork::Rename:
        return 6 + secondChain;
    case BlockWork::Forecast:
        return 5 + secondChain;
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
// Answered in place of a pair's index by a read along, with the keys of rows whose column read
// along still holds the old code: a row for many keys, since each row answered costs the engine a
// pause of the block; not so many that a remote client's fetch, which holds as many rows as fit its
// buffer, takes few rows at a time.
constexpr qsizetype kKeyAnswer = -2;
constexpr qsizetype kKeysAnswerBytes = 1000;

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
// A row's two codes, as a read along of single pair v reads them, in its columns' type.
QByteArray firstCodeVariable(qsizetype v)
{
    return "A" + number(v);
}
QByteArray secondCodeVariable(qsizetype v)
{
    return "B" + number(v);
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
// Answers the keys gathered in KS for statement k, and starts gathering again.
QByteArray keysAnswer(qsizetype k)
{
    return "BEGIN K = " + number(k) + "; P = " + number(kKeyAnswer) + "; D = KS; SUSPEND; KS = ''; END ";
}

// A read along of a single pair's codes: the statement reads its table once for both columns.
//   Rename:   renames the first column where it holds the old code, the second with it where it
//             does too; answers the key of each other row whose second column holds the old code
//             (for its own pass to rename by key), and counts the rows of the new code in both;
//   Forecast: counts both codes in both columns.
// Sets R and M for the first column, RA and MA for the second.
QByteArray alongText(const BlockTable &table, qsizetype k, BlockWork work, qsizetype single)
{
    const QByteArray target = quotedIdentifier(table.table), first = quotedIdentifier(table.column),
                     second = quotedIdentifier(table.alongColumn);
    const QByteArray oldCode = ':' + oldVariable(single), newCode = ':' + newVariable(single);
    const QByteArray codes = " IN (" + oldCode + ", " + newCode + ")";
    const QByteArray where = " WHERE " + first + codes + " OR " + second + codes;
    if (work != BlockWork::Rename) {
        const auto count = [&](const QByteArray &column, const QByteArray &code) {
            return "COUNT(IIF(" + column + " = " + code + ", 1, NULL))";
        };
        return "SELECT " + count(first, oldCode) + ", " + count(first, newCode) + ", " + count(second, oldCode) + ", " +
               count(second, newCode) + " FROM " + target + where + " INTO :R, :M, :RA, :MA; ";
    }
    // The row's codes in variables of the columns' type, kept short: the text of a block is what
    // limits how many tables one request takes.
    // Updated where the cursor stands: an update by key would cost the request two contexts more.
    const QByteArray a = firstCodeVariable(single), b = secondCodeVariable(single), cursor = "Q" + number(k);
    const QByteArray byKey = " WHERE CURRENT OF " + cursor + "; ";
    return "R = 0; M = 0; RA = 0; MA = 0; KS = ''; FOR SELECT " + first + ", " + second +
           ", RDB$DB_KEY AS ROW_KEY FROM " + target + where + " INTO :" + a + ", :" + b + ", :DK AS CURSOR " + cursor +
           " DO BEGIN IF (" + b + " = " + newCode + ") THEN MA = MA + 1; IF (" + a + " = " + oldCode +
           ") THEN BEGIN IF (" + b + " = " + oldCode + ") THEN BEGIN UPDATE " + target + " SET " + first + " = " +
           newCode + ", " + second + " = " + newCode + byKey + "RA = RA + 1; END ELSE UPDATE " + target + " SET " +
           first + " = " + newCode + byKey + "R = R + 1; END ELSE BEGIN IF (" + a + " = " + newCode +
           ") THEN M = M + 1; IF (" + b + " = " + oldCode + ") THEN BEGIN KS = KS || DK; IF (OCTET_LENGTH(KS) > " +
           number(kKeysAnswerBytes - kKeyBytes) + ") THEN " + keysAnswer(k) +
           "END END END IF (OCTET_LENGTH(KS) > 0) THEN " + keysAnswer(k);
}

// Renames the rows of `keys` (the parameter holding their keys) where they still hold the old
// code: each row read by its key alone.
QByteArray byKeysText(const BlockTable &table, const QByteArray &keys, const QByteArray &oldCode,
                      const QByteArray &newCode)
{
    const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
    return "R = 0; M = 0; I = 1; WHILE (I < OCTET_LENGTH(" + keys + ")) DO BEGIN DK = SUBSTRING(" + keys +
           " FROM I FOR " + number(kKeyBytes) + "); UPDATE " + target + " SET " + column + " = " + newCode +
           " WHERE RDB$DB_KEY = :DK AND " + column + " = " + oldCode + "; R = R + ROW_COUNT; I = I + " +
           number(kKeyBytes) + "; END ";
}

QByteArray statementText(const BlockTable &table, qsizetype k, BlockWork work, const QByteArray &list,
                         const CodeList &codes, qsizetype single)
{
    const QByteArray target = quotedIdentifier(table.table), column = quotedIdentifier(table.column);
    if (table.pairs.size() == 1) {
        const QByteArray oldCode = ':' + oldVariable(single), newCode = ':' + newVariable(single);
        if (table.keys)
            return byKeysText(table, ":Y" + number(k), oldCode, newCode);
        if (!table.alongColumn.isEmpty())
            return alongText(table, k, work, single);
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

// The statement's text as the k-th of its block, with the longest numbers its list and its
// variables could have, and its answer; a single pair's variables are counted once per block
// (singleVariablesBytes).
qsizetype statementBytes(const BlockTable &table, BlockWork work, qsizetype k)
{
    const CodeList widest{{}, 99999, 9999};
    const qsizetype text = statementText(table, k, work, ":L999", widest, 999).size() + 40 +
                           (table.keys ? 60 : 0); // and the keys' parameter
    if (table.pairs.size() > 1)
        return text + (work == BlockWork::Rename ? columnType(table).size() + 20 : 0);
    return text;
}

// A single pair's variables in a column's type: their declarations and assignments, and the
// row's codes of a read along.
qsizetype singleVariablesBytes(const BlockTable &table)
{
    const qsizetype type = columnType(table).size();
    return 2 * (type + 140) + (table.alongColumn.isEmpty() ? 0 : 2 * (type + 20));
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
    const bool single = statement.pairs.size() == 1;
    const std::pair<ColumnType, QList<qsizetype>> variables{statement.type, statement.pairs};
    const bool newVariables = single && !singles_.contains(variables);
    const qsizetype size =
        statementBytes(statement, work_, statements_) + (newVariables ? singleVariablesBytes(statement) : 0);
    const qsizetype message =
        (lists_.contains(statement.pairs) ? 0 : statement.pairs.size() * limits_.messageBytesPerRow) +
        (statement.keys ? statement.keys->size() + 2 : 0);
    const qsizetype contexts = statementContexts(statement, work_);
    if (statements_ > 0 && (bytes_ + size > kBlockBytes || contexts_ + contexts > kBlockContexts ||
                            messageBytes_ + message > kMessageBytes))
        return false;
    ++statements_;
    bytes_ += size;
    contexts_ += contexts;
    messageBytes_ += message;
    lists_.insert(statement.pairs);
    if (newVariables)
        singles_.insert(variables);
    return true;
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
    std::vector<std::string> keyValues; // the keys' parameters, after the lists'
    bool renamesThroughList = false, renamesByKey = false, readsAlong = false;
    QSet<qsizetype> readAlongBy; // the single pairs' variables whose row codes are declared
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
            if (!table.alongColumn.isEmpty() && work == BlockWork::Rename && !readAlongBy.contains(single)) {
                readAlongBy.insert(single);
                declarations += "DECLARE " + firstCodeVariable(single) + ' ' + columnType(table) + "; DECLARE " +
                                secondCodeVariable(single) + ' ' + columnType(table) + "; ";
            }
        } else if (work == BlockWork::Rename) {
            declarations += "DECLARE " + newCodeVariable(k) + ' ' + columnType(table) + "; ";
            renamesThroughList = true;
        }
        readsAlong = readsAlong || (!table.alongColumn.isEmpty() && work == BlockWork::Rename);
        if (table.keys) {
            parameters += ", Y" + number(k) + " VARCHAR(" + number(std::max<qsizetype>(table.keys->size(), 1)) +
                          ") CHARACTER SET OCTETS = ?";
            keyValues.push_back(table.keys->toStdString());
            renamesByKey = true;
        }
        // Each statement answers as soon as it is done: the run shows the table the server is at.
        statements +=
            statementText(table, k, work, name, lists[list], single) + "P = NULL; K = " + number(k) + "; SUSPEND; ";
    }
    // A row's address, for a list's statement to rename the row it read, and for renaming by key.
    if (renamesThroughList || renamesByKey || readsAlong)
        declarations += "DECLARE DK CHAR(8) CHARACTER SET OCTETS; ";
    if (renamesByKey)
        declarations += "DECLARE I INTEGER; ";
    if (readsAlong)
        declarations += "DECLARE KS VARCHAR(" + number(kKeysAnswerBytes) + ") CHARACTER SET OCTETS; ";
    // D answers rows' keys (see kKeyAnswer), only as wide as a block that reads along needs; RA
    // and MA the rows of a column read along, R and M being the statement's own column's.
    const QByteArray sql =
        "EXECUTE BLOCK (" + parameters + ") RETURNS (K INTEGER, R BIGINT, M BIGINT, P INTEGER, D VARCHAR(" +
        number(readsAlong ? kKeysAnswerBytes : kKeyBytes) +
        ") CHARACTER SET OCTETS, "
        "RA BIGINT, MA BIGINT) AS " +
        declarations + "DECLARE RR BIGINT; BEGIN IF (" + checks + ") THEN BEGIN K = " + number(kListMisread) +
        "; R = 0; M = 0; SUSPEND; EXIT; END " + assignments + statements + "END";
    QStringList texts;
    for (const CodeList &list : lists)
        texts << list.text;
    std::vector<std::string> values = channels.connection.encodeAll(texts);
    values.insert(values.end(), keyValues.begin(), keyValues.end());
    qsizetype expected = 0;
    bool misread = false, keyMisread = false;
    QMap<qsizetype, quint64> merged; // the statement under way's, by the run's pair
    QByteArray keys;                 // the statement under way's, of the rows left to its column read along
    channels.connection.queryEachRow(db::EncodedSql{sql}, values, [&](const driver::Row &row) {
        const auto number = [&](int i) { return QByteArray::fromStdString(*row[i]).toLongLong(); };
        const qsizetype k = row.size() == 7 && row[0] ? number(0) : -3;
        if (k == kListMisread) {
            misread = true;
            return;
        }
        if (k != expected)
            return; // counted as a missing answer below
        const BlockTable &table = tables[k];
        if (row[3] && number(3) == kKeyAnswer) {
            if (!row[4] || row[4]->empty() || row[4]->size() % kKeyBytes != 0)
                keyMisread = true;
            else
                keys += QByteArray::fromStdString(*row[4]);
            return;
        }
        if (!row[2])
            return;
        if (row[3]) {
            if (const qsizetype pair = number(3); pair >= 0 && pair < table.pairs.size())
                merged[table.pairs[pair]] += static_cast<quint64>(number(2));
            return;
        }
        if (!row[1])
            return;
        if (table.pairs.size() == 1 && number(2) > 0)
            merged[table.pairs.first()] = static_cast<quint64>(number(2));
        StatementAnswer answer{k, static_cast<quint64>(number(1)), merged};
        if (!table.alongColumn.isEmpty()) {
            if (!row[5] || !row[6])
                return; // counted as a missing answer below
            answer.along = AlongRows{static_cast<quint64>(number(5)), {}, keys};
            if (number(6) > 0)
                answer.along->newCodeByPair[table.pairs.first()] = static_cast<quint64>(number(6));
        }
        ++expected;
        post(answer);
        merged.clear();
        keys.clear();
    });
    if (misread)
        throw db::DbError(QStringLiteral("The server read a list of codes at another length than it was sent"));
    if (keyMisread)
        throw db::DbError(QStringLiteral("The server answered rows' keys of another length than keys have"));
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
