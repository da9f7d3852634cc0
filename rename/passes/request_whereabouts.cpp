#include "request_whereabouts.h"

#include "db/db_error.h"
#include "rename/sql/pass_block.h"

#include "rename/stop/run_stop.h"

#include <QCoreApplication>
#include <QHash>

#include <optional>

namespace vondal::rename {
namespace {

// Said from two seconds on (see Progress::stillWorking): asked a little before, so that the first
// line already names the table.
constexpr std::chrono::milliseconds kAskAfter{1500};
constexpr qint64 kAskAgainMs = 2000;

// Per table of this process's statement under way (other than the asker's own): whether it has
// waited for a row. A statement is under way (state 1) while the server executes it; between
// batches of a cursor it is stalled, and at no table.
const char *const kWhereabouts =
    "SELECT T.MON$TABLE_NAME, R.MON$RECORD_WAITS FROM MON$STATEMENTS S "
    "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID "
    "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = S.MON$STAT_ID "
    "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
    "WHERE S.MON$STATE = 1 AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND A.MON$REMOTE_PID = ?";

QByteArray withoutTrailingBlanks(QByteArray name)
{
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

} // namespace

RequestWhereabouts::RequestWhereabouts(const db::SqlConnection &run, std::stop_token stop)
    : byTable_(answersTableByTable(run)), section_(run.connectionName()), stop_(std::move(stop))
{
}

RequestWhereabouts::~RequestWhereabouts() = default;

QList<QByteArray> RequestWhereabouts::narrowed(const QList<QByteArray> &tables, std::chrono::milliseconds waited)
{
    if (byTable_ || tables.size() < 2 || unanswerable_)
        return tables;
    if (tables != asked_) {
        asked_ = tables;
        answer_.clear();
        sinceAsked_.invalidate();
    }
    if (waited >= kAskAfter && (!sinceAsked_.isValid() || sinceAsked_.elapsed() >= kAskAgainMs))
        ask(tables);
    return lastKnown(tables);
}

QList<QByteArray> RequestWhereabouts::lastKnown(const QList<QByteArray> &tables) const
{
    return tables == asked_ && !answer_.isEmpty() ? answer_ : tables;
}

void RequestWhereabouts::ask(const QList<QByteArray> &tables)
{
    sinceAsked_.start();
    QHash<QByteArray, bool> reached; // table -> has waited for a row
    try {
        if (!monitor_)
            monitor_ = std::make_unique<db::SqlConnection>(QStringLiteral("Whereabouts"), section_);
        const CancelOnStop watch(stop_, *monitor_);
        const db::QueryResult result =
            monitor_->query(db::EncodedSql{kWhereabouts}, {QString::number(QCoreApplication::applicationPid())});
        for (const driver::Row &row : result.rows) {
            if (row.size() < 2 || !row[0])
                continue;
            const QByteArray table = withoutTrailingBlanks(QByteArray::fromStdString(*row[0]));
            reached[table] = reached.value(table) || (row[1] && *row[1] != "0");
        }
    } catch (const db::DbError &) {
        // No monitoring for this user, or no second attachment to be had: the answers' tables.
        unanswerable_ = true;
        monitor_.reset();
        return;
    }
    // The last of the tables in the request's order that waited for a row, else the last it read:
    // the tables before it are done, and one after it not begun, or it would have been read.
    qsizetype at = -1;
    for (qsizetype i = tables.size() - 1; i >= 0 && at < 0; --i)
        if (reached.value(withoutTrailingBlanks(tables[i])))
            at = i;
    for (qsizetype i = tables.size() - 1; i >= 0 && at < 0; --i)
        if (reached.contains(withoutTrailingBlanks(tables[i])))
            at = i;
    answer_ = at >= 0 ? QList<QByteArray>{tables[at]} : QList<QByteArray>();
}

} // namespace vondal::rename
