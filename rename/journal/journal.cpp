/*
 * Keeps the journal as one JSON object to a line: appending turns a record into such a line, and
 * reading turns lines back into records, from the start of the file or from its end. Both
 * directions judge a line in recordOfLine, so they agree on what is blank, sound or damaged. The
 * walk from the end holds its place in position_, lines read but not yet returned in lines_, and
 * the parts of a line whose beginning is still to be found in pieces_. It notes damaged lines by
 * byte offset, which damagedLines turns into line numbers.
 */
#include "journal.h"

#include "journal_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <utility>

namespace vondal::rename {
namespace {

// Fields without content are mostly left out, and fromJson reads a missing one back as empty, zero
// or false, so nothing is lost. The keys are spelled again in fromJson: a key changed in one place
// alone would read back as missing there, without counting as damage unless that field is
// required.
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
                     {"outcome", journalWord(record.outcome)},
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

// A record as it was written, or nothing when a field has the wrong type or a record that renamed
// lacks its codes: what reads the journal relies on every field it finds.
class RecordReader {
  public:
    // Keeps a reference only: the object must outlive the reader.
    explicit RecordReader(const QJsonObject &json) : json_(json) {}
    bool sound() const { return sound_; }

    QString text(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        // The flag is only ever and-ed, so one bad field condemns the record whatever is read
        // after it. Callers can read every field in turn and ask sound() once at the end.
        sound_ &= value.isString();
        return value.toString();
    }
    QString text(const char *key) { return text(json_, key); }
    quint64 count(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return 0;
        sound_ &= value.isDouble() && value.toDouble() >= 0;
        // A negative number must not reach the cast: -1 would become 18446744073709551615.
        return sound_ ? static_cast<quint64>(value.toInteger()) : 0;
    }
    QStringList texts(const QJsonObject &object, const char *key)
    {
        QStringList list;
        for (const QJsonValue item : array(object, key)) {
            sound_ &= item.isString();
            list << item.toString();
        }
        return list;
    }
    // The objects of an array; none when it is missing.
    QList<QJsonObject> objects(const char *key)
    {
        QList<QJsonObject> list;
        for (const QJsonValue item : array(json_, key)) {
            sound_ &= item.isObject();
            list << item.toObject();
        }
        return list;
    }
    void require(bool condition) { sound_ &= condition; }

  private:
    QJsonArray array(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing array is an empty one, but a null or any other type is damage. toArray() gives
        // an empty array for those, so the callers' loops simply do not run.
        sound_ &= value.isUndefined() || value.isArray();
        return value.toArray();
    }

    const QJsonObject &json_;
    bool sound_ = true;
};

std::optional<JournalRecord> fromJson(const QJsonObject &json)
{
    RecordReader read(json);
    JournalRecord record;
    record.time = QDateTime::fromString(read.text("time"), Qt::ISODateWithMs);
    read.require(record.time.isValid());
    record.user = read.text("user");
    record.database = read.text("database");
    // objects() alone would take a missing list for an empty one. toJson writes the key even for
    // no pairs, so its absence means damage.
    read.require(json.contains(QLatin1String("pairs")));
    for (const QJsonObject &pair : read.objects("pairs"))
        record.pairs.append({read.text(pair, "old"), read.text(pair, "new")});
    const std::optional<JournalOutcome> outcome = journalOutcomeNamed(read.text("outcome"));
    read.require(outcome.has_value());
    // The fallback only fills the field: an unknown outcome has already made the record unsound,
    // and it is not returned.
    record.outcome = outcome.value_or(JournalOutcome::RolledBack);
    if (renamedOrPrepared(record.outcome)) {
        read.require(!record.pairs.isEmpty());
        for (const JournalRecord::Pair &pair : std::as_const(record.pairs))
            read.require(!pair.oldCode.isEmpty() && !pair.newCode.isEmpty());
    }
    record.detail = read.text("detail");
    record.run = read.text("run");
    record.id = read.text("id");
    record.undoes = read.text("undoes");
    record.finishes = read.text("finishes");
    record.connection = read.text("connection");
    for (const QJsonObject &change : read.objects("changes"))
        record.changes.append({read.text(change, "database"), read.text(change, "column"), read.text(change, "table"),
                               read.count(change, "rows"), read.texts(change, "triggers"),
                               read.texts(change, "leftOut")});
    const QJsonValue mergeAllowed = json.value(QLatin1String("mergeAllowed"));
    // Absent means false, since toJson writes this key only for true; a text such as "true" is
    // damage.
    read.require(mergeAllowed.isUndefined() || mergeAllowed.isBool());
    record.mergeAllowed = mergeAllowed.toBool();
    for (const QJsonObject &merge : read.objects("merged"))
        record.merged.append({read.text(merge, "database"), read.text(merge, "column"), read.text(merge, "table"),
                              read.text(merge, "old"), read.text(merge, "new"), read.count(merge, "rows")});
    record.retries = read.texts(json, "retries");
    for (const QJsonObject &left : read.objects("leftBehind"))
        record.leftBehind.append({read.text(left, "database"), read.text(left, "column"), read.text(left, "table"),
                                  read.text(left, "old"), read.count(left, "rows")});
    record.leftBehindUnread = read.text("leftBehindUnread");
    record.durationMs = static_cast<qint64>(read.count(json, "durationMs"));
    if (!read.sound())
        return std::nullopt;
    return record;
}

// A line of the journal read back: a record, nothing to say (a blank line), or damage.
std::optional<JournalRecord> recordOfLine(const QByteArray &line, bool &damaged)
{
    damaged = false;
    if (line.trimmed().isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    std::optional<JournalRecord> record = document.isObject() ? fromJson(document.object()) : std::nullopt;
    // Text that is not JSON, JSON that is not an object, and an object with an unsound field all
    // count as the same damage.
    damaged = !record;
    return record;
}

void complain(const QString &path, const QString &why)
{
    const QString text = QCoreApplication::translate("rename", "無法將這次更新記入紀錄檔 %1：%2..!")
                             .arg(QDir::toNativeSeparators(path), why);
    std::fputs(qPrintable(text + u'\n'), stderr);
}

} // namespace

QString journalPath()
{
    return userStateFolder() + QStringLiteral("/EmpCode/renames.jsonl");
}

// Compact JSON escapes line breaks inside its strings, so the newline added here is the only one
// and a record stays on one line, as both ways of reading require. A failure is told on stderr and
// by the result; it is not thrown.
bool appendToJournal(const JournalRecord &record)
{
    const QString path = journalPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        complain(path, QCoreApplication::translate("rename", "無法建立它的資料夾"));
        return false;
    }
    // Created readable by its owner alone: the records name databases and codes.
    const QString why = appendLineLocked(path, QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact) + '\n');
    if (!why.isEmpty())
        complain(path, why);
    return why.isEmpty();
}

// A journal that cannot be opened gives an empty list, as an empty one does. Damaged lines are
// skipped, and their numbers are added to the caller's list if there is one.
QList<JournalRecord> journalRecords(QList<qint64> *damagedLines)
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<JournalRecord> records;
    for (qint64 number = 1; !file.atEnd(); ++number) {
        bool damaged = false;
        if (std::optional<JournalRecord> record = recordOfLine(file.readLine(), damaged))
            records.append(std::move(*record));
        else if (damaged && damagedLines)
            damagedLines->append(number);
    }
    return records;
}

QList<JournalRecord> lastJournalRecords(int count)
{
    QList<JournalRecord> records;
    JournalFromEnd journal;
    // Records arrive newest first and are prepended, so the result runs from oldest to newest. It
    // is shorter than count when the journal holds fewer readable records.
    while (records.size() < count)
        if (std::optional<JournalRecord> record = journal.previous())
            records.prepend(std::move(*record));
        else
            break;
    return records;
}

JournalFromEnd::JournalFromEnd() : file_(journalPath())
{
    // The walk starts from the size at this moment; lines appended later lie beyond it and are not
    // returned.
    if (file_.open(QIODevice::ReadOnly))
        position_ = file_.size();
}

// Hands out the lines already split, last one first, and reads the next block towards the start
// only when they run out. Blank and damaged lines are passed over, so one call may read several
// blocks.
std::optional<JournalRecord> JournalFromEnd::previous()
{
    while (true) {
        while (!lines_.isEmpty()) {
            const Line line = lines_.takeLast();
            bool damaged = false;
            if (std::optional<JournalRecord> record = recordOfLine(line.text, damaged))
                return record;
            // Lines come in falling order of offset, so prepending keeps this list rising, which
            // damagedLines depends on.
            if (damaged)
                damagedAt_.prepend(line.offset);
        }
        if (position_ <= 0) {
            // At the start of the file the waiting pieces are its first line, complete now
            // although no newline precedes it. Joining empties them, so the next time round the
            // walk ends here.
            if (pieces_.isEmpty())
                return std::nullopt;
            lines_.append({0, joinedPieces()});
            continue;
        }
        constexpr qint64 kBlock = 64 * 1024;
        const qint64 start = qMax<qint64>(0, position_ - kBlock);
        if (!file_.seek(start))
            return std::nullopt;
        QByteArray block = file_.read(position_ - start);
        // A block that is short would tear a line apart, so the walk stops, with position_ still
        // where it was.
        if (block.size() != position_ - start)
            return std::nullopt;
        position_ = start;
        const qsizetype lastEnd = block.lastIndexOf('\n');
        if (lastEnd < 0) {
            // Still inside one long line: its pieces are joined once, when its beginning is found.
            pieces_.prepend(std::move(block));
            continue;
        }
        // What follows the block's last newline is the beginning of the line whose rest is already
        // waiting, so it goes in front.
        pieces_.prepend(block.sliced(lastEnd + 1));
        QList<Line> lines;
        // Example: a block "ab\ncd\nef" at offset 100, with "gh" waiting. The last newline is at
        // 5, so the completed line is "efgh" at 106. Of the head "ab\ncd", "ab" goes to pieces_
        // and "cd" becomes the line at 103.
        const Line completed{start + lastEnd + 1, joinedPieces()};
        // The block's first line may begin in the block before it: it waits for that one.
        const QByteArray head = block.first(lastEnd);
        // With no newline in the head, indexOf gives -1 and begin is 0: the whole head waits as a
        // piece and the loop below does not run. The same sum ends that loop after the head's last
        // line.
        qsizetype begin = head.indexOf('\n') + 1;
        pieces_.append(head.first(begin > 0 ? begin - 1 : head.size()));
        while (begin > 0) {
            const qsizetype end = head.indexOf('\n', begin);
            lines.append({start + begin, head.sliced(begin, (end < 0 ? head.size() : end) - begin)});
            begin = end + 1;
        }
        lines.append(completed);
        lines_ = std::move(lines);
    }
}

QByteArray JournalFromEnd::joinedPieces()
{
    qsizetype size = 0;
    for (const QByteArray &piece : std::as_const(pieces_))
        size += piece.size();
    QByteArray line;
    // Sized beforehand, so a line spread over many blocks is copied once and not again for each
    // block.
    line.reserve(size);
    for (const QByteArray &piece : std::as_const(pieces_))
        line += piece;
    pieces_.clear();
    return line;
}

// Covers just the damaged lines that previous() has met so far. With none, it returns at once and
// leaves the walk where it was; otherwise a completed count ends the walk.
QList<qint64> JournalFromEnd::damagedLines()
{
    // Only a damaged journal is read from its start: to number its lines as an editor would.
    QList<qint64> numbers;
    qint64 offset = 0, lineEnds = 0;
    if (damagedAt_.isEmpty() || !file_.seek(0))
        return numbers;
    for (const qint64 at : std::as_const(damagedAt_)) {
        while (offset < at) {
            const QByteArray block = file_.read(qMin<qint64>(1024 * 1024, at - offset));
            if (block.isEmpty())
                return numbers;
            lineEnds += block.count('\n');
            offset += block.size();
        }
        numbers << lineEnds + 1;
    }
    position_ = 0; // read to its start: nothing more to return
    lines_.clear();
    pieces_.clear();
    return numbers;
}

} // namespace vondal::rename
