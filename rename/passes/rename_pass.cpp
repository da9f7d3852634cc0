#include "rename_pass.h"

#include "column_fold.h"
#include "pass_chunks.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/rename_plan.h"
#include "rename/plan/table_discovery.h"
#include "rename/request/refusal.h"
#include "rename/sql/pass_block.h"
#include "request_whereabouts.h"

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

// A statement that met another program's row says where (as closely as the answers tell: see
// tablesUnderway): the table is what the operator looks for among the programs that stay open.
db::DbError withTableWaitedOn(const db::DbError &error, const QString &column, const QList<QByteArray> &tables)
{
    if (!error.metOtherWriter())
        return error;
    return db::DbError(
        error.message() + u'\n' +
            QCoreApplication::translate("rename", "（在資料表 %1 的 %2 欄位，其他程式正在更新同一筆資料）")
                .arg(readableTableNames(tables), column),
        error.cause());
}

// What the operator sees of a pass: each table begun when the server reaches it, renamed when its
// last statement answered, and how long the server has been at the one under way.
class PassReport {
  public:
    PassReport(Progress &progress, const PlannedPass &pass)
        : progress_(progress), pass_(pass), name_(columnName(pass.column)), rows_(pass.tables.size(), 0)
    {
        progress_.setGaugeMaximum(static_cast<int>(pass.tables.size()));
        progress_.setGaugeValue(0);
    }
    const QString &name() const { return name_; }
    // Tables up to and including `table` are begun; those without pairs are said with their reasons.
    void beginThrough(qsizetype table)
    {
        const int count = static_cast<int>(pass_.tables.size());
        for (; begun_ <= table && begun_ < count; ++begun_) {
            const PlannedTable &planned = pass_.tables[begun_];
            progress_.setGaugeValue(begun_ + 1);
            progress_.tableBegun(name_, begun_ + 1, count, planned.table);
            if (!planned.leftOut.isEmpty())
                progress_.tableLeftOut(name_, planned.table, planned.leftOut);
            if (!planned.pairs.isEmpty() && !planned.triggers.isEmpty())
                progress_.tableTriggers(name_, planned.table, planned.triggers);
        }
    }
    void addRows(qsizetype table, quint64 rows) { rows_[table] += rows; }
    // Tables before `table` have every statement done.
    void doneBefore(qsizetype table)
    {
        beginThrough(table - 1);
        for (; done_ < table; ++done_)
            if (!pass_.tables[done_].pairs.isEmpty())
                progress_.tableRenamed(name_, pass_.tables[done_].table, rows_[done_]);
    }
    void stillWorking(const QList<QByteArray> &tables, qint64 elapsedMs)
    {
        progress_.stillWorking(name_, tables, elapsedMs);
    }

  private:
    Progress &progress_;
    const PlannedPass &pass_;
    QString name_;
    QList<quint64> rows_;
    qsizetype begun_ = 0, done_ = 0;
};

// With `fold`, the pass's reads along put what they found of the other column into `alongFound`;
// with `carried`, the tables read along already have it counted, and their keys left to rename.
PassRows renamePass(Progress &progress, db::Channels &channels, const PlannedPass &pass, const QList<CodePair> &pairs,
                    CodeListLimits limits, ChunkSizer &sizer, RequestWhereabouts &whereabouts,
                    const std::stop_token &stop, const ColumnFold *fold, CarriedRows *alongFound,
                    const CarriedRows *carried)
{
    PassRows found(pass.tables.size());
    if (pass.tables.isEmpty())
        return found;
    PassReport report(progress, pass);
    addCarried(found, carried);
    for (qsizetype t = 0; t < found.rows.size(); ++t)
        report.addRows(t, found.rows[t]);
    const bool byTable = answersTableByTable(channels.connection);
    QList<BlockTable> chunk;
    PassCursor at;
    while (at.table < pass.tables.size()) {
        const PassCursor end = nextChunk(pass, at, sizer.tables(), BlockWork::Rename, limits, chunk, fold, carried);
        throwIfStopped(stop);
        if (!chunk.isEmpty()) {
            report.beginThrough(chunk.first().position);
            QElapsedTimer clock;
            clock.start();
            // The statement the server is at: the one after the last that answered.
            qsizetype answered = 0;
            try {
                runAside([&](const PostAnswer &post) { runPassBlock(channels, chunk, pairs, BlockWork::Rename, post); },
                         [&](const StatementAnswer &answer) {
                             answered = answer.statement + 1;
                             const qsizetype position = chunk[answer.statement].position;
                             report.addRows(position, answer.rows);
                             found.add(position, answer.rows, answer.newCodeByPair);
                             keepAlong(alongFound, fold, position, answer.along);
                             if (answered < chunk.size()) {
                                 report.doneBefore(chunk[answered].position);
                                 report.beginThrough(chunk[answered].position);
                             }
                         },
                         [&](std::chrono::milliseconds waited) {
                             if (answered < chunk.size())
                                 report.stillWorking(
                                     whereabouts.narrowed(tablesUnderway(chunk, answered, byTable), waited),
                                     waited.count());
                         });
            } catch (const db::DbError &error) {
                throw explainedForeignKeyError(
                    answered < chunk.size()
                        ? withTableWaitedOn(error, report.name(),
                                            whereabouts.lastKnown(tablesUnderway(chunk, answered, byTable)))
                        : error);
            }
            sizer.learn(chunk.size(), static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        report.doneBefore(end.table);
        at = end;
    }
    return found;
}

} // namespace

RenamedTables renameEveryTable(Progress &progress, db::Channels &channels, const QList<CodePair> &pairs,
                               const std::stop_token &stop, const AllowMerge &allowMerge, const RowsGiven &rowsGiven)
{
    MergeGrounds grounds;
    RunSnapshot snapshot;
    const QList<PlannedPass> passes = planRename(channels, pairs, &grounds, rowsGiven, &snapshot);
    ChunkSizer sizer(channels.connection.roundTripMs());
    const CodeListLimits limits = blockListLimits(channels.connection, pairs, BlockWork::Rename);
    RequestWhereabouts whereabouts(channels.connection, stop);
    // Each table that holds both columns read once for both (see column_fold.h).
    const ColumnFold fold = foldColumns(passes, grounds);
    CarriedRows carried(passes.size() == 2 ? passes[1].tables.size() : 0);
    QList<PassRows> found;
    for (qsizetype p = 0; p < passes.size(); ++p)
        found << renamePass(progress, channels, passes[p], pairs, limits, sizer, whereabouts, stop,
                            p == 0 ? &fold : nullptr, p == 0 ? &carried : nullptr, p == 1 ? &carried : nullptr);
    // The statements that renamed counted the rows already holding a new code: one read of each
    // table serves both. Nothing is committed before the operator's word on them.
    throwIfStopped(stop);
    const AllowedMerges allowed = decideMerges(channels, passes, pairs, grounds, found, allowMerge, rowsGiven);
    // Others may have written rows of a new code since the operator allowed its merge: merged
    // all the same once the run commits, so they are put to the operator again, never merged
    // unasked.
    if (const QList<HistoryMerge> grown = mergesGrownSince(channels, passes, pairs, allowed); !grown.isEmpty()) {
        throwIfStopped(stop);
        if (!allowMerge(grown))
            throw MergeDeclined(refusalText(historyMergeLines(grown)));
    }
    return {passes, snapshot};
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
