#include "rename_pass.h"

#include "pass_block.h"
#include "rename/plan/rename_plan.h"

#include <QElapsedTimer>

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace vondal::rename {
namespace {

// How many tables the next block takes, so that the progress moves about twice a second however
// far the server is: learned from the blocks so far, with the connection's round trips taken
// out. A block costs two round trips (its preparation and its execution) and its tables' work.
class ChunkSizer {
  public:
    explicit ChunkSizer(double roundTripMs) : roundTripMs_(roundTripMs) {}
    qsizetype tables() const { return next_; }
    void learn(qsizetype tables, double elapsedMs)
    {
        const double perTable = std::max(0.0, elapsedMs - 2 * roundTripMs_) / static_cast<double>(tables);
        const double budget = std::max(kTargetMs - 2 * roundTripMs_, kTargetMs / 4);
        next_ = perTable <= 0 ? kMostTables
                              : std::clamp<qsizetype>(static_cast<qsizetype>(budget / perTable), 1, kMostTables);
    }

  private:
    static constexpr double kTargetMs = 500;
    static constexpr qsizetype kFirstTables = 8;
    static constexpr qsizetype kMostTables = 10000;
    double roundTripMs_;
    qsizetype next_ = kFirstTables;
};

void renamePass(Progress &progress, db::Channels &channels, const PlannedPass &pass, const QList<CodePair> &pairs,
                CodeListLimits limits, ChunkSizer &sizer, const RunStop &stop)
{
    if (pass.tables.isEmpty())
        return;
    const int count = static_cast<int>(pass.tables.size());
    progress.setGaugeMaximum(count);
    int begun = 0;
    progress.setGaugeValue(begun);
    const QString name = columnName(pass.column);
    QList<BlockTable> chunk;
    QList<quint64> rows(pass.tables.size(), 0);
    PassCursor at;
    while (at.table < pass.tables.size()) {
        const PassCursor end = nextChunk(pass, at, sizer.tables(), BlockWork::Rename, limits, chunk);
        // Every table of the block begins together: the server works on them in one request.
        for (; begun < end.table + (end.pair > 0 ? 1 : 0); ++begun) {
            const PlannedTable &table = pass.tables[begun];
            progress.setGaugeValue(begun + 1);
            progress.tableBegun(name, begun + 1, count, table.table);
            if (!table.leftOut.isEmpty())
                progress.tableLeftOut(name, table.table, table.leftOut);
            if (!table.pairs.isEmpty() && !table.triggers.isEmpty())
                progress.tableTriggers(name, table.table, table.triggers);
        }
        stop.throwIfStopped();
        if (!chunk.isEmpty()) {
            QElapsedTimer clock;
            clock.start();
            QList<quint64> changed;
            try {
                changed = runPassBlock(channels, chunk, pairs, BlockWork::Rename);
            } catch (const db::DbError &error) {
                throw explainedForeignKeyError(error);
            }
            sizer.learn(chunk.size(), static_cast<double>(clock.nsecsElapsed()) / 1e6);
            for (qsizetype k = 0; k < chunk.size(); ++k)
                rows[chunk[k].position] += changed[k];
        }
        // The tables whose every statement has run.
        for (qsizetype i = at.table; i < end.table; ++i)
            if (!pass.tables[i].pairs.isEmpty())
                progress.tableRenamed(name, pass.tables[i].table, rows[i]);
        at = end;
    }
}

} // namespace

QList<PlannedPass> renameEveryTable(Progress &progress, db::Channels &channels, const QList<CodePair> &pairs,
                                    const RunStop &stop, const AllowMerge &allowMerge, const RowsGiven &rowsGiven)
{
    const QList<PlannedPass> passes = planRename(channels, pairs, allowMerge, rowsGiven);
    ChunkSizer sizer(channels.connection.roundTripMs());
    const CodeListLimits limits = blockListLimits(channels.connection, pairs, BlockWork::Rename);
    for (const PlannedPass &pass : passes)
        renamePass(progress, channels, pass, pairs, limits, sizer, stop);
    return passes;
}

db::DbError explainedForeignKeyError(const db::DbError &error)
{
    // The server's text: violation of FOREIGN KEY constraint "<key>" on table "<referring table>",
    // the names as they are, double quotes and all: the key runs to the line's last
    // '" on table "', the table to the quote that ends the line.
    static const QRegularExpression violation(
        QStringLiteral("violation of FOREIGN KEY constraint \"(.*)\" on table \"(.*)\"$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = violation.match(error.message());
    if (!match.hasMatch())
        return error;
    return db::DbError(
        error.message() + u'\n' +
        QCoreApplication::translate("rename", "資料表 %2 的外部鍵 %1 不允許直接變更它所參照的員工代號..!")
            .arg(match.captured(1), match.captured(2)));
}

} // namespace vondal::rename
