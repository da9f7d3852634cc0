/*
 * Counts the rows still holding an old code after a commit and words them for the operator.
 * countLeftBehind puts the run's own passes through countPassRows again, tellLeftBehind stores the
 * rows or the error's text in the RunEnd, and leftBehindLines reads both back. Results are
 * appended to the RunEnd, so several databases can report into one.
 */
#include "left_behind.h"

#include "db/transaction_scope.h"
#include "dry_run.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/table_discovery.h"
#include "rename/sql/pass_block.h"

#include <QCoreApplication>

namespace vondal::rename {

QList<LeftBehind> countLeftBehind(db::Channels &channels, const RenamedTables &renamed, const QList<CodePair> &pairs,
                                  const QString &database, Progress *progress)
{
    QList<LeftBehind> left;
    const QList<PlannedPass> &passes = renamed.passes;
    // Must be asked before the scope below begins a transaction, which would itself be a later
    // one. If the run was transaction 120 and 120 is still the last begun, nobody else can have
    // written; at 121 the rows are counted.
    if (renamed.snapshot.aloneAtStart && channels.connection.lastTransactionBegun() == renamed.snapshot.transaction)
        return left;
    const db::TransactionScope readOnly(channels.connection, db::TransactionScope::UndoLog::Kept,
                                        db::TransactionScope::Access::ReadOnly);
    const CodeListLimits limits = blockListLimits(channels.connection, pairs, BlockWork::Count);
    for (const PlannedPass &pass : passes) {
        // The empty stop token never reports a stop, so this count goes on until it is done or
        // fails. The rows come back in the order of pass.tables.
        const QList<quint64> rows = countPassRows(channels, pass, pairs, limits, BlockWork::Count, {}, progress).rows;
        const QString column = columnName(pass.column);
        for (qsizetype i = 0; i < pass.tables.size(); ++i) {
            if (rows[i] == 0)
                continue;
            const QList<qsizetype> &ofTable = pass.tables[i].pairs;
            // A count covers all of the table's pairs together, so a code can be named only when
            // there is just one. With pairs 0 and 3, 12 rows are reported without a code.
            const QString oldCode = ofTable.size() == 1 ? pairs[ofTable.first()].oldCode : QString();
            left.append({database, column, readableCatalogName(pass.tables[i].table), oldCode, rows[i]});
        }
    }
    return left;
}

void tellLeftBehind(RunEnd &end, db::Channels &channels, const RenamedTables &renamed, const QList<CodePair> &pairs,
                    const QString &database, Progress *progress)
{
    try {
        // Added only once the whole count has succeeded: if the second pass fails, the first
        // pass's rows are dropped too and only the reason is kept. Exceptions other than DbError
        // go on to the caller.
        end.leftBehind += countLeftBehind(channels, renamed, pairs, database, progress);
    } catch (const db::DbError &error) {
        addLeftBehind(end, {},
                      database.isEmpty() ? error.message() : database + QStringLiteral(": ") + error.message());
    }
}

void addLeftBehind(RunEnd &end, const QList<LeftBehind> &rows, const QString &unread)
{
    end.leftBehind += rows;
    // Reasons are joined by line breaks, with none before the first, so the text stays empty
    // exactly while no reason has been given.
    if (!unread.isEmpty())
        end.leftBehindUnread += (end.leftBehindUnread.isEmpty() ? QString() : QStringLiteral("\n")) + unread;
}

QStringList leftBehindLines(const RunEnd &end)
{
    QStringList lines;
    for (const LeftBehind &left : end.leftBehind) {
        const QString where = (left.database.isEmpty() ? QString() : left.database + QStringLiteral(": ")) +
                              left.table + u'.' + left.column;
        lines << (left.oldCode.isEmpty()
                      ? QCoreApplication::translate("rename", "%1：更新期間其他程式寫入的 %2 筆資料仍是原員工代號..!")
                            .arg(where)
                            .arg(left.rows)
                      : QCoreApplication::translate("rename",
                                                    "%1：更新期間其他程式寫入的 %2 筆資料仍是原員工代號 %3..!")
                            .arg(where)
                            .arg(left.rows)
                            .arg(left.oldCode));
    }
    // Can follow lines of rows, when one database was counted and another could not be.
    if (!end.leftBehindUnread.isEmpty())
        lines << QCoreApplication::translate("rename", "無法清點更新後仍是原員工代號的資料：%1")
                     .arg(end.leftBehindUnread);
    return lines;
}

} // namespace vondal::rename
