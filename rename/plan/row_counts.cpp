/*
 * Counts rows per column by cutting the requests into small statements and packing as many of
 * these into one block as the budget takes. Codes are gathered into one shared list first, and the
 * statements refer to them by index. Each statement carries the position of its column, by which
 * the partial counts are added up again.
 */
#include "row_counts.h"

#include "rename/sql/pass_block.h"

#include <QHash>

namespace vondal::rename {
namespace {

// The requests' statements and the codes they count: a code is given once however many columns
// count it, as a "pair" whose old code is the one counted.
struct CountRequests {
    // Indexed by the statements' pairs, so its order must not change once statements are built.
    QList<CodePair> codes;
    QList<BlockTable> statements;
};

CountRequests countStatements(const db::SqlConnection &connection, const QList<CodesInColumn> &columns,
                              CodeListLimits &limits)
{
    CountRequests requests;
    QHash<QString, qsizetype> slotOf;
    for (const CodesInColumn &column : columns)
        for (const QString &code : column.codes)
            if (!slotOf.contains(code)) {
                slotOf.insert(code, requests.codes.size());
                requests.codes.append({0, code, code});
            }
    // Needs the full code list, so it comes after the loop above; the caller packs its blocks by
    // the same limits.
    limits = blockListLimits(connection, requests.codes, BlockWork::Count);
    // With rowsPerList 2, a column of five codes gives statements of 2, 2 and 1 codes, and a
    // column without codes gives none, so its count stays 0.
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (qsizetype from = 0; from < columns[i].codes.size(); from += limits.rowsPerList) {
            BlockTable statement{i, columns[i].table, columns[i].column, columns[i].type, {}};
            for (const QString &code : columns[i].codes.mid(from, limits.rowsPerList))
                statement.pairs << slotOf[code];
            requests.statements << statement;
        }
    return requests;
}

} // namespace

QList<quint64> countRowsHolding(db::Channels &channels, const QList<CodesInColumn> &columns)
{
    QList<quint64> counts(columns.size(), 0);
    CodeListLimits limits;
    const CountRequests requests = countStatements(channels.connection, columns, limits);
    for (qsizetype first = 0; first < requests.statements.size();) {
        BlockBudget budget(BlockWork::Count, limits);
        qsizetype end = first;
        // The budget must take the first statement of a fresh block, or `first` would never
        // advance.
        while (end < requests.statements.size() && budget.take(requests.statements[end]))
            ++end;
        const QList<BlockTable> block = requests.statements.mid(first, end - first);
        const QList<quint64> rows = runPassBlock(channels, block, requests.codes, BlockWork::Count);
        // Rows come back in the block's order; += because one column's statements may be spread
        // over several blocks.
        for (qsizetype k = 0; k < block.size(); ++k)
            counts[block[k].position] += rows[k];
        first = end;
    }
    return counts;
}

} // namespace vondal::rename
