/*
 * Writes rename records to a per-user file, one line of compact JSON each, and reads them back.
 * appendToJournal turns a record into a line with toJson and adds it at the file's end;
 * journalRecords goes through the lines in order with fromJson, and the other two readers pick
 * from its list, so they read the whole file as well. Nothing is held in memory between calls.
 * toJson and fromJson must use the same keys, since a key that is absent reads as an empty value.
 */
#include "journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vondal::rename {
namespace {

// The optional fields are written only when they hold something; fromJson gives the same empty
// value back for an absent key, so nothing is lost. Row counts are cast because QJsonValue has no
// unsigned 64-bit form.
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
    return json;
}

// Lenient: an absent key or a value of the wrong type becomes an empty string, 0, false or an
// empty list, so even {} gives a record, with an invalid time.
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
    record.connection = json.value(QStringLiteral("connection")).toString();
    const auto strings = [](const QJsonValue &array) {
        QStringList list;
        for (const QJsonValue item : array.toArray())
            list << item.toString();
        return list;
    };
    // The braces fill the members by position, and several neighbours are strings, so a changed
    // order would still compile and put tables where columns belong.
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
    record.durationMs = json.value(QStringLiteral("durationMs")).toInteger();
    return record;
}

// Reports on standard error and returns, so a journal that cannot be written does not stop the
// caller.
void complain(const QString &path, const QString &why)
{
    const QString text = QCoreApplication::translate("rename", "無法將這次更新記入紀錄檔 %1：%2..!")
                             .arg(QDir::toNativeSeparators(path), why);
    std::fputs(qPrintable(text + u'\n'), stderr);
}

} // namespace

QString journalPath()
{
    // An unset variable and an empty one both read as empty here, and both fall back to
    // .local/state in the home folder.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/EmpCode/renames.jsonl");
}

bool appendToJournal(const JournalRecord &record)
{
    const QString path = journalPath();
    // mkpath also succeeds when the folder is already there, so a first run and later ones take
    // the same path.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        complain(path, QCoreApplication::translate("rename", "無法建立它的資料夾"));
        return false;
    }
    // Compact JSON has no line breaks of its own and escapes those inside strings, so the newline
    // added here is the only one and a record stays on one line.
    const QByteArray line = QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact) + '\n';
    // Created readable by its owner alone: the records name databases and codes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        complain(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // One write of the whole line, so records of programs writing at once do not interleave.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    if (!written)
        complain(path, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return written;
}

QList<JournalRecord> journalRecords()
{
    QFile file(journalPath());
    // A journal that does not exist yet, or cannot be opened, reads as one without records.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<JournalRecord> records;
    while (!file.atEnd()) {
        // Text that does not parse gives a null document, which is no object, so a damaged or
        // blank line is passed over and the lines after it are still read.
        const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
        if (line.isObject())
            records.append(fromJson(line.object()));
    }
    return records;
}

QList<JournalRecord> lastJournalRecords(int count)
{
    if (count <= 0)
        return {};
    const QList<JournalRecord> records = journalRecords();
    // With 10 records and a count of 3 this starts at index 7; with 2 records, 2 - 3 is raised to
    // 0 and both are returned.
    return records.mid(qMax<qsizetype>(0, records.size() - count));
}

QList<JournalRecord> journalRecordsOfRun(const QString &run)
{
    QList<JournalRecord> records;
    // Records without a run read back with an empty one, so an empty id would match all of those.
    if (run.isEmpty())
        return records;
    for (const JournalRecord &record : journalRecords())
        if (record.run == run)
            records.append(record);
    return records;
}

} // namespace vondal::rename
