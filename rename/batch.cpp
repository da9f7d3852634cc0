#include "batch.h"

#include "employee_lookup.h"
#include "one_transaction.h"
#include "rename_checks.h"
#include "rename_statement.h"
#include "silent_abort.h"
#include "table_discovery.h"

#include <QHash>

#include <algorithm>

namespace vondal::rename {
namespace {

// Pairs per statement: each adds one branch (one stream) to the statement's source, and the
// statement's text stays well within the server's 64 KB even with long Unicode table names.
constexpr qsizetype kPairsPerStatement = 100;

bool hasControlCharacter(const QString &code)
{
    return std::any_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < u' ' || c.unicode() == 0x7f; });
}

QString blanksTrimmed(const QString &field)
{
    qsizetype begin = 0, end = field.size();
    while (begin < end && (field[begin] == u' ' || field[begin] == u'\t'))
        ++begin;
    while (end > begin && (field[end - 1] == u' ' || field[end - 1] == u'\t'))
        --end;
    return field.mid(begin, end - begin);
}

void problem(Batch &batch, int line, const QString &text)
{
    batch.problems.append({line, text});
}

void checkCode(Batch &batch, int line, const QString &code, const QString &which)
{
    if (code.isEmpty())
        problem(batch, line, QStringLiteral("%1 is blank").arg(which));
    else if (hasControlCharacter(code))
        problem(batch, line, QStringLiteral("%1 holds a control character").arg(which));
}

// Duplicates, and codes that are one line's old and another's new: a chain or a swap cannot be
// renamed in one pass without a code in between.
void checkAcrossLines(Batch &batch)
{
    QHash<QString, int> oldAt, newAt;
    for (const BatchPair &pair : std::as_const(batch.pairs)) {
        if (oldAt.contains(pair.oldCode))
            problem(batch, pair.line,
                    QStringLiteral("old code %1 is also on line %2").arg(pair.oldCode).arg(oldAt[pair.oldCode]));
        else
            oldAt.insert(pair.oldCode, pair.line);
        if (newAt.contains(pair.newCode))
            problem(batch, pair.line,
                    QStringLiteral("new code %1 is also on line %2").arg(pair.newCode).arg(newAt[pair.newCode]));
        else
            newAt.insert(pair.newCode, pair.line);
    }
    for (const BatchPair &pair : std::as_const(batch.pairs))
        if (newAt.contains(pair.oldCode))
            problem(batch, pair.line,
                    QStringLiteral("old code %1 is the new code of line %2 (chains and swaps are refused)")
                        .arg(pair.oldCode)
                        .arg(newAt[pair.oldCode]));
}

void sortByLine(QList<BatchProblem> &problems)
{
    std::stable_sort(problems.begin(), problems.end(),
                     [](const BatchProblem &a, const BatchProblem &b) { return a.line < b.line; });
}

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

// One chunk's renames in one table's column.
quint64 renameChunk(db::StatementChannel &statements, const QByteArray &table, const QByteArray &column,
                    const QList<BatchPair> &chunk)
{
    QStringList params;
    for (const BatchPair &pair : chunk)
        params << pair.oldCode << pair.newCode;
    return statements.execute(joinedStatement(table, column, chunk.size()), params);
}

void batchPass(FormPort &form, db::Channels &channels, CodeColumn column, const QList<BatchPair> &pairs)
{
    const QList<QByteArray> tables = findTablesHavingColumn(channels.lookup, column);
    if (tables.isEmpty())
        return;
    form.setGaugeMaximum(static_cast<int>(tables.size()));
    int begun = 0;
    form.setGaugeValue(begun);
    const QByteArray name = columnName(column).toLatin1();
    for (const QByteArray &table : tables) {
        stopIfRequested();
        form.setGaugeValue(++begun);
        form.tableBegun(columnName(column), begun, static_cast<int>(tables.size()), table);
        quint64 rows = 0;
        for (qsizetype first = 0; first < pairs.size(); first += kPairsPerStatement)
            rows += renameChunk(channels.statements, table, name, pairs.mid(first, kPairsPerStatement));
        form.tableRenamed(columnName(column), table, rows);
    }
}

} // namespace

Batch parseBatch(const QByteArray &utf8)
{
    Batch batch;
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        QString text = QString::fromUtf8(lines[i]);
        if (text.endsWith(u'\r'))
            text.chop(1);
        if (text.trimmed().isEmpty() || text.trimmed().startsWith(u'#'))
            continue;
        const QStringList fields = text.split(u',');
        if (fields.size() != 2) {
            problem(batch, line, QStringLiteral("expected OLD,NEW: %1 fields").arg(fields.size()));
            continue;
        }
        const BatchPair pair{line, blanksTrimmed(fields[0]), blanksTrimmed(fields[1])};
        const qsizetype before = batch.problems.size();
        checkCode(batch, line, pair.oldCode, QStringLiteral("old code"));
        checkCode(batch, line, pair.newCode, QStringLiteral("new code"));
        if (batch.problems.size() == before)
            batch.pairs.append(pair);
    }
    checkAcrossLines(batch);
    sortByLine(batch.problems);
    return batch;
}

void checkBatchAgainstDatabase(Batch &batch, db::LookupChannel &lookup)
{
    for (const BatchPair &pair : std::as_const(batch.pairs)) {
        if (!lookupEmployee(lookup, pair.oldCode))
            problem(batch, pair.line, QStringLiteral("old code %1: no employee holds it").arg(pair.oldCode));
        if (lookupEmployee(lookup, pair.newCode))
            problem(batch, pair.line, QStringLiteral("new code %1 is in use").arg(pair.newCode));
    }
    sortByLine(batch.problems);
}

void runBatchRename(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs)
{
    CodePairs codes;
    for (const BatchPair &pair : pairs)
        codes.append({pair.oldCode, pair.newCode});
    renameInOneTransaction(form, channels, codes, [&] {
        // Checked again inside the transaction: another program may have changed EMPLOYEE since.
        Batch again{pairs, {}};
        checkBatchAgainstDatabase(again, channels.lookup);
        if (!again.problems.isEmpty()) {
            const BatchProblem &first = again.problems.first();
            form.showMessage(QStringLiteral("line %1: %2").arg(first.line).arg(first.text), MessageKind::Warning);
            throw SilentAbort();
        }
        renamePairsInEveryTable(form, channels, pairs);
    });
}

void renamePairsInEveryTable(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs)
{
    batchPass(form, channels, CodeColumn::EmployeeId, pairs);
    batchPass(form, channels, CodeColumn::ChangedBy, pairs);
}

} // namespace vondal::rename
