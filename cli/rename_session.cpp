#include "rename_session.h"

#include "exit_codes.h"
#include "rename/plan/table_discovery.h"
#include "rename/request/messages.h"
#include "rename/run/left_behind.h"
#include "rename/stop/stop_request.h"

#include <QCoreApplication>
#include <QSet>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

QString doneText()
{
    return QCoreApplication::translate("messages", "處理完成..!");
}

// How many rows the run changed, in how many tables (a table counts once, whichever of its
// columns changed).
QString whatChanged(const QList<rename::TableChange> &changes)
{
    quint64 rows = 0;
    QSet<QString> tables; // database and table
    for (const rename::TableChange &change : changes) {
        rows += change.rows;
        if (change.rows > 0)
            tables.insert(change.database + u'\n' + change.table);
    }
    return Text::tr("共更新 %1 個資料表中的 %2 筆資料..!").arg(tables.size()).arg(rows);
}

} // namespace

RenameSession::RenameSession(const PairsRequest &request) : request_(request) {}

rename::AllowMerge RenameSession::allowMerge()
{
    return [this](const QList<rename::HistoryMerge> &merges) {
        return console_.answerHistoryMerge(merges, request_.merge);
    };
}

int RenameSession::present(const rename::RunEnd &end)
{
    if (end.outcome == rename::Outcome::Renamed) {
        console_.say(doneText());
        console_.say(whatChanged(end.changes));
        for (const QString &line : rename::leftBehindLines(end))
            console_.say(line);
        return kRenamed;
    }
    if (end.outcome == rename::Outcome::Interrupted)
        console_.say(rename::messages::allRolledBack());
    else if (!end.detail.isEmpty())
        console_.say(end.detail);
    return exitCodeFor(end.outcome, rename::stoppingSignal());
}

void RenameSession::sayCounts(const QList<rename::RowsToRename> &counts, const QString &member)
{
    if (!member.isEmpty())
        console_.say(QStringLiteral("[%1]").arg(member));
    sayTable(counts);
}

int RenameSession::presentDryRun(const rename::RunEnd &end)
{
    if (end.outcome != rename::Outcome::Renamed)
        return present(end);
    return kRenamed;
}

void RenameSession::sayTable(const QList<rename::RowsToRename> &counts)
{
    qint64 total = 0;
    for (const rename::RowsToRename &count : counts) {
        // What the statement would set off, or why the column would be left out, follows the count.
        QString line =
            QStringLiteral("%1\t%2\t%3").arg(count.column, rename::readableCatalogName(count.table)).arg(count.rows);
        if (!count.triggers.isEmpty())
            line += u'\t' + Text::tr("觸發程序：") + count.triggers.join(QStringLiteral(", "));
        if (!count.leftOut.isEmpty())
            line += u'\t' + count.leftOut.join(QStringLiteral(" ")); // each reason ends in 略過..!
        console_.say(line);
        total += count.rows;
    }
    console_.say(Text::tr("合計\t\t%1").arg(total));
}

} // namespace vondal::cli
