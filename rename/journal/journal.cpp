#include "journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vondal::rename {
namespace {

QJsonObject toJson(const JournalRecord &record)
{
    QJsonArray pairs;
    for (const JournalRecord::Pair &pair : record.pairs)
        pairs.append(QJsonObject{{"old", pair.oldCode}, {"new", pair.newCode}});
    QJsonArray changes;
    for (const JournalRecord::Change &change : record.changes) {
        QJsonObject json{
            {"column", change.column}, {"table", change.table}, {"rows", static_cast<qint64>(change.rows)}};
        if (!change.database.isEmpty())
            json.insert(QStringLiteral("database"), change.database);
        if (!change.triggers.isEmpty())
            json.insert(QStringLiteral("triggers"), QJsonArray::fromStringList(change.triggers));
        if (!change.leftOut.isEmpty())
            json.insert(QStringLiteral("leftOut"), QJsonArray::fromStringList(change.leftOut));
        changes.append(json);
    }
    QJsonObject json{{"time", record.time.toString(Qt::ISODateWithMs)},
                     {"user", record.user},
                     {"database", record.database},
                     {"pairs", pairs},
                     {"outcome", record.outcome},
                     {"changes", changes},
                     {"durationMs", record.durationMs}};
    if (!record.detail.isEmpty())
        json.insert(QStringLiteral("detail"), record.detail);
    if (!record.run.isEmpty())
        json.insert(QStringLiteral("run"), record.run);
    if (!record.id.isEmpty())
        json.insert(QStringLiteral("id"), record.id);
    if (!record.undoes.isEmpty())
        json.insert(QStringLiteral("undoes"), record.undoes);
    if (!record.finishes.isEmpty())
        json.insert(QStringLiteral("finishes"), record.finishes);
    if (!record.connection.isEmpty())
        json.insert(QStringLiteral("connection"), record.connection);
    if (record.mergeAllowed)
        json.insert(QStringLiteral("mergeAllowed"), true);
    QJsonArray merged;
    for (const JournalRecord::Merge &merge : record.merged) {
        QJsonObject item{{"column", merge.column},
                         {"table", merge.table},
                         {"old", merge.oldCode},
                         {"new", merge.newCode},
                         {"rows", static_cast<qint64>(merge.rows)}};
        if (!merge.database.isEmpty())
            item.insert(QStringLiteral("database"), merge.database);
        merged.append(item);
    }
    if (!merged.isEmpty())
        json.insert(QStringLiteral("merged"), merged);
    if (!record.retries.isEmpty())
        json.insert(QStringLiteral("retries"), QJsonArray::fromStringList(record.retries));
    QJsonArray leftBehind;
    for (const LeftBehind &left : record.leftBehind) {
        QJsonObject item{{"column", left.column}, {"table", left.table}, {"rows", static_cast<qint64>(left.rows)}};
        if (!left.oldCode.isEmpty())
            item.insert(QStringLiteral("old"), left.oldCode);
        if (!left.database.isEmpty())
            item.insert(QStringLiteral("database"), left.database);
        leftBehind.append(item);
    }
    if (!leftBehind.isEmpty())
        json.insert(QStringLiteral("leftBehind"), leftBehind);
    if (!record.leftBehindUnread.isEmpty())
        json.insert(QStringLiteral("leftBehindUnread"), record.leftBehindUnread);
    return json;
}

JournalRecord fromJson(const QJsonObject &json)
{
    JournalRecord record;
    record.time = QDateTime::fromString(json.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    record.user = json.value(QStringLiteral("user")).toString();
    record.database = json.value(QStringLiteral("database")).toString();
    for (const QJsonValue pair : json.value(QStringLiteral("pairs")).toArray())
        record.pairs.append({pair[QStringLiteral("old")].toString(), pair[QStringLiteral("new")].toString()});
    record.outcome = json.value(QStringLiteral("outcome")).toString();
    record.detail = json.value(QStringLiteral("detail")).toString();
    record.run = json.value(QStringLiteral("run")).toString();
    record.id = json.value(QStringLiteral("id")).toString();
    record.undoes = json.value(QStringLiteral("undoes")).toString();
    record.finishes = json.value(QStringLiteral("finishes")).toString();
    record.connection = json.value(QStringLiteral("connection")).toString();
    const auto strings = [](const QJsonValue &array) {
        QStringList list;
        for (const QJsonValue item : array.toArray())
            list << item.toString();
        return list;
    };
    for (const QJsonValue change : json.value(QStringLiteral("changes")).toArray())
        record.changes.append({change[QStringLiteral("database")].toString(),
                               change[QStringLiteral("column")].toString(), change[QStringLiteral("table")].toString(),
                               static_cast<quint64>(change[QStringLiteral("rows")].toInteger()),
                               strings(change[QStringLiteral("triggers")]),
                               strings(change[QStringLiteral("leftOut")])});
    record.mergeAllowed = json.value(QStringLiteral("mergeAllowed")).toBool();
    for (const QJsonValue merge : json.value(QStringLiteral("merged")).toArray())
        record.merged.append({merge[QStringLiteral("database")].toString(), merge[QStringLiteral("column")].toString(),
                              merge[QStringLiteral("table")].toString(), merge[QStringLiteral("old")].toString(),
                              merge[QStringLiteral("new")].toString(),
                              static_cast<quint64>(merge[QStringLiteral("rows")].toInteger())});
    record.retries = strings(json.value(QStringLiteral("retries")));
    for (const QJsonValue left : json.value(QStringLiteral("leftBehind")).toArray())
        record.leftBehind.append({left[QStringLiteral("database")].toString(),
                                  left[QStringLiteral("column")].toString(), left[QStringLiteral("table")].toString(),
                                  left[QStringLiteral("old")].toString(),
                                  static_cast<quint64>(left[QStringLiteral("rows")].toInteger())});
    record.leftBehindUnread = json.value(QStringLiteral("leftBehindUnread")).toString();
    record.durationMs = json.value(QStringLiteral("durationMs")).toInteger();
    return record;
}

void complain(const QString &path, const QString &why)
{
    const QString text = QCoreApplication::translate("rename", "無法將這次更新記入紀錄檔 %1：%2..!")
                             .arg(QDir::toNativeSeparators(path), why);
    std::fputs(qPrintable(text + u'\n'), stderr);
}

} // namespace

namespace {
struct TakenUp {
    TakingUpRun::How how = TakingUpRun::How::Undo;
    QString id;
};
TakenUp &takenUp()
{
    static TakenUp run;
    return run;
}
} // namespace

TakingUpRun::TakingUpRun(How how, const QString &id)
{
    takenUp() = {how, id};
}

TakingUpRun::~TakingUpRun()
{
    takenUp() = {};
}

QString TakingUpRun::undone()
{
    return takenUp().how == How::Undo ? takenUp().id : QString();
}

QString TakingUpRun::finished()
{
    return takenUp().how == How::Finish ? takenUp().id : QString();
}

QString journalPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/EmpCode/renames.jsonl");
}

namespace {

// Whether what the file holds ends mid-line: a record cut short by a full disk or a crash.
bool endsMidLine(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0)
        return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

} // namespace

bool appendToJournal(const JournalRecord &record)
{
    const QString path = journalPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        complain(path, QCoreApplication::translate("rename", "無法建立它的資料夾"));
        return false;
    }
    QByteArray line = QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact) + '\n';
    // Created readable by its owner alone: the records name databases and codes.
    // Read as well as appended to: its last byte tells whether it ends mid-line.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        complain(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Held while the end is looked at and the line written, so that programs writing at once
    // neither interleave their records nor both mend the same cut line.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A record always begins a line of its own, whatever the file ends with.
    if (endsMidLine(fd))
        line.prepend('\n');
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    if (!written)
        complain(path, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd); // lets go of the lock
    return written;
}

QList<JournalRecord> journalRecords()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<JournalRecord> records;
    while (!file.atEnd()) {
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
        if (line.isObject())
            records.append(fromJson(line.object()));
    }
    return records;
}

QList<JournalRecord> lastJournalRecords(int count)
{
    QList<JournalRecord> records;
    JournalFromEnd journal;
    while (records.size() < count)
        if (std::optional<JournalRecord> record = journal.previous())
            records.prepend(std::move(*record));
        else
            break;
    return records;
}

JournalFromEnd::JournalFromEnd() : file_(journalPath())
{
    if (file_.open(QIODevice::ReadOnly))
        position_ = file_.size();
}

std::optional<JournalRecord> JournalFromEnd::previous()
{
    while (true) {
        while (!lines_.isEmpty()) {
            const QJsonDocument line = QJsonDocument::fromJson(lines_.takeLast());
            if (line.isObject())
                return fromJson(line.object());
        }
        if (position_ <= 0) {
            if (partial_.isEmpty())
                return std::nullopt;
            lines_.append(std::exchange(partial_, QByteArray()));
            continue;
        }
        constexpr qint64 kBlock = 64 * 1024;
        const qint64 start = qMax<qint64>(0, position_ - kBlock);
        if (!file_.seek(start))
            return std::nullopt;
        QByteArray block = file_.read(position_ - start);
        if (block.size() != position_ - start)
            return std::nullopt;
        position_ = start;
        // The block's first line may begin in the block before it: it waits for that one.
        block += partial_;
        QList<QByteArray> lines = block.split('\n');
        partial_ = lines.takeFirst();
        lines_ = std::move(lines);
    }
}

} // namespace vondal::rename
