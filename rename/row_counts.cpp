#include "row_counts.h"

#include "pass_block.h"

namespace vondal::rename {
namespace {

// Codes per statement, and statements and text per request: as the rename's own blocks go.
constexpr qsizetype kCodesPerStatement = 100;
constexpr qsizetype kStatementsPerBlock = 100;
constexpr qsizetype kBlockBytes = 40 * 1024;
// Each code is two of the block's parameters: keep their message well within what one holds.
constexpr qsizetype kCodesPerBlock = 300;

qsizetype statementBytes(const CodesInColumn &column, qsizetype codes)
{
    return 120 + codes * 2 * (column.table.size() + column.column.size() + 70);
}

} // namespace

QList<quint64> countRowsHolding(db::Channels &channels, const QList<CodesInColumn> &columns)
{
    QList<quint64> counts(columns.size(), 0);
    // The codes become "pairs" whose old code is the one counted.
    QList<CodePair> codes;
    QList<BlockTable> chunk;
    qsizetype bytes = 0;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        const QList<quint64> rows = runPassBlock(channels, chunk, codes, BlockWork::Count);
        for (qsizetype k = 0; k < chunk.size(); ++k)
            counts[chunk[k].position] += rows[k];
        chunk.clear();
        codes.clear();
        bytes = 0;
    };
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const CodesInColumn &column = columns[i];
        for (qsizetype from = 0; from < column.codes.size(); from += kCodesPerStatement) {
            const QStringList part = column.codes.mid(from, kCodesPerStatement);
            const qsizetype size = statementBytes(column, part.size());
            if (!chunk.isEmpty() && (chunk.size() == kStatementsPerBlock || bytes + size > kBlockBytes ||
                                     codes.size() + part.size() > kCodesPerBlock))
                flush();
            BlockTable statement{i, column.table, column.column, column.type, {}};
            for (const QString &code : part) {
                statement.pairs << codes.size();
                codes.append({0, code, code});
            }
            chunk << statement;
            bytes += size;
        }
    }
    flush();
    return counts;
}

} // namespace vondal::rename
