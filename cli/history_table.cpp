/*
 * Turns journal records into the history listing: records are grouped into attempts, each attempt
 * is condensed into one line, and the lines are laid out as an aligned table. recentHistoryLines
 * reads the journal backwards only as far as the wanted number of attempts needs, then puts the
 * records in oldest-first order and passes them to historyLines. That order matters throughout,
 * since an attempt's first record gives its identity and its last one its outcome. Cells are made
 * printable before they are measured, so control characters cannot upset the columns.
 */
#include "history_table.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace vondal::cli {
namespace {

using rename::JournalRecord;

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(history)
};

} // namespace

QString outcomeShown(rename::JournalOutcome outcome)
{
    using rename::JournalOutcome;
    // There is no default case, so a compiler can point out an outcome added to the enum but not
    // here; such a value falls through to the journal's own word for it.
    switch (outcome) {
    case JournalOutcome::Renamed:
        return Text::tr("已更新");
    case JournalOutcome::Refused:
        return Text::tr("已拒絕");
    case JournalOutcome::RolledBack:
        return Text::tr("已復原");
    case JournalOutcome::NotStarted:
        return Text::tr("未開始");
    case JournalOutcome::Unknown:
        return Text::tr("結果不明");
    case JournalOutcome::Prepared:
        return Text::tr("已準備");
    case JournalOutcome::InLimbo:
        return Text::tr("未決");
    case JournalOutcome::RecoveredCommitted:
        return Text::tr("補救：已提交");
    case JournalOutcome::RecoveredRolledBack:
        return Text::tr("補救：已撤銷");
    }
    return rename::journalWord(outcome);
}

namespace {

QString codesShown(const QList<JournalRecord::Pair> &pairs)
{
    // Only the first pair is spelled out. A batch of three starting with A002 to A009 reads "A002
    // -> A009（共 3 組）".
    if (pairs.isEmpty())
        return QString();
    const QString first = pairs.first().oldCode + QStringLiteral(" -> ") + pairs.first().newCode;
    if (pairs.size() == 1)
        return first;
    return Text::tr("%1（共 %2 組）").arg(first).arg(pairs.size());
}

} // namespace

QList<QList<JournalRecord>> attempts(const QList<JournalRecord> &records)
{
    // `runAt` maps a run's id to its group's index, so records of one run come together even when
    // other programs' records lie between them. A record without a run id forms a group by itself.
    // For records R, x, R, where x has no run, the groups are [R, R] and [x]: groups keep the
    // order of their first records.
    QList<QList<JournalRecord>> grouped;
    QHash<QString, qsizetype> runAt;
    for (const JournalRecord &record : records) {
        if (!record.run.isEmpty() && runAt.contains(record.run)) {
            grouped[runAt.value(record.run)].append(record);
            continue;
        }
        if (!record.run.isEmpty())
            runAt.insert(record.run, grouped.size());
        grouped.append({record});
    }
    return grouped;
}

namespace {

quint64 rowsOf(const JournalRecord &record)
{
    quint64 rows = 0;
    for (const JournalRecord::Change &change : record.changes)
        rows += change.rows;
    return rows;
}

HistoryLine lineOf(const QList<JournalRecord> &attempt)
{
    // The attempt must hold at least one record. Time and user come from the first record and the
    // outcome from the last, so a run that was prepared and later recovered shows when it began
    // and how it ended.
    const JournalRecord &first = attempt.first();
    HistoryLine line{
        first.time.toString(Qt::ISODate), first.user, outcomeShown(attempt.last().outcome), 0, 0, QString(),
        attemptId(attempt).left(8),       QString()};
    QStringList databases;
    for (const JournalRecord &record : attempt) {
        // The run's rows are those of its record that renamed; its work's time the longest one's.
        line.rows = qMax(line.rows, rowsOf(record));
        line.durationMs = qMax(line.durationMs, record.durationMs);
        // The first record that has pairs supplies the codes; later ones are not consulted.
        if (line.codes.isEmpty())
            line.codes = codesShown(record.pairs);
        for (const QString &database : record.database.split(u',', Qt::SkipEmptyParts))
            if (!databases.contains(database))
                databases << database;
    }
    // The gathered names, each listed once in order of appearance, are used for a run with an id;
    // otherwise the record's database text is shown unsplit.
    line.database = first.run.isEmpty() ? first.database : databases.join(u',');
    return line;
}

} // namespace

QString printable(const QString &text)
{
    // Works by code point, so a character outside the basic plane is copied whole and not as two
    // halves of a surrogate pair.
    QString shown;
    for (const char32_t c : text.toUcs4()) {
        // Covers the C0 range, DEL and the C1 range. Those without a short form below are written
        // in two hex digits, so a bell (7) shows as \x07.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == 0x1B)
            shown += QStringLiteral("\\e");
        else if (control)
            shown += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        else if (direction)
            shown += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

namespace {

QString padded(const QString &text, int width)
{
    // Text already wider than the column is returned uncut; qMax keeps the number of spaces from
    // going negative.
    return text + QString(qMax(0, width - displayWidth(text)), u' ');
}

QString paddedLeft(const QString &text, int width)
{
    return QString(qMax(0, width - displayWidth(text)), u' ') + text;
}

} // namespace

QList<JournalRecord::Change> attemptChanges(const QList<JournalRecord> &attempt)
{
    // The last record with changes wins, and records without any are passed over. Counts noted at
    // the prepare therefore survive a later record that carries none.
    QList<JournalRecord::Change> changes;
    for (const JournalRecord &record : attempt)
        if (!record.changes.isEmpty())
            changes = record.changes;
    return changes;
}

QString attemptId(const QList<JournalRecord> &attempt)
{
    // The attempt must not be empty. The run id stands in when the first record has no id of its
    // own, and historyLines matches `undoes` against this same value.
    return attempt.first().id.isEmpty() ? attempt.first().run : attempt.first().id;
}

int displayWidth(const QString &text)
{
    // Counts two columns for the listed ranges (Hangul, CJK, full-width forms and the
    // supplementary ideographic planes) and one for anything else: "A002 時間" is 5 + 4 = 9.
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

QList<HistoryLine> historyLines(const QList<JournalRecord> &records, int count,
                                const std::function<bool(const QList<JournalRecord> &)> &belongs)
{
    const QList<QList<JournalRecord>> all = attempts(records);
    // The runs taken back by an undo that renamed.
    QSet<QString> undone;
    // All attempts are looked at here, before `belongs` filters any out, so a run is marked as
    // taken back even when its undo is not itself listed. An undo that was refused or rolled back
    // does not mark it.
    for (const QList<JournalRecord> &attempt : all)
        if (!attempt.first().undoes.isEmpty() && attempt.last().outcome == rename::JournalOutcome::Renamed)
            undone.insert(attempt.first().undoes);
    QList<HistoryLine> lines;
    for (const QList<JournalRecord> &attempt : all) {
        if (!belongs(attempt))
            continue;
        HistoryLine line = lineOf(attempt);
        if (undone.contains(attemptId(attempt)))
            line.outcome += Text::tr("（已撤回）");
        if (!attempt.first().undoes.isEmpty())
            line.outcome += Text::tr("（撤回 %1）").arg(attempt.first().undoes.left(8));
        lines.append(line);
    }
    // Keeps the newest lines: with 5 lines and a count of 3 it starts at index 2, and with fewer
    // lines than the count it starts at 0.
    return lines.mid(qMax<qsizetype>(0, lines.size() - count));
}

namespace {

// A record that --recover wrote for a run it resolved, long after the run's own.
bool isRecoveryRecord(const JournalRecord &record)
{
    using rename::JournalOutcome;
    // InLimbo can be written by the run itself or by a recovery, so there the start of the detail
    // text decides. If that wording changed where it is written, the backward reading would take a
    // recovery's record for the run's own.
    return record.outcome == JournalOutcome::RecoveredCommitted ||
           record.outcome == JournalOutcome::RecoveredRolledBack ||
           (record.outcome == JournalOutcome::InLimbo && record.detail.startsWith(QLatin1String("transaction ")));
}

// What is known, reading back, of a run over several databases whose records have begun to show.
struct RunSeen {
    bool begun = false;   // its first record is read, or as far back as it could be
    bool ownSeen = false; // a record of the run itself (not of a recovery) is read
    qsizetype waited = 0; // records read since then without its "prepared"
};

// A run's first own record is "prepared" when it got that far; a record that ended it before the
// prepare is its only one. A rename or a limbo after the prepare has its "prepared" just before,
// unless writing it failed: it is waited for that many records, no more. A run seen only by its
// recovery's records is read back to its own, however far.
constexpr qsizetype kPreparedLookBack = 64;

} // namespace

QList<HistoryLine> recentHistoryLines(rename::JournalFromEnd &journal, int count,
                                      const std::function<bool(const QList<JournalRecord> &)> &belongs)
{
    QList<JournalRecord> records; // newest first while reading
    QHash<QString, RunSeen> runs;
    int kept = 0;
    // Walks the newest-first list backwards to hand over the run's records oldest first, the order
    // in which `belongs` gets them from historyLines too.
    const auto recordsOfRun = [&](const QString &run) {
        QList<JournalRecord> attempt;
        for (auto it = records.crbegin(); it != records.crend(); ++it)
            if (it->run == run)
                attempt.append(*it);
        return attempt;
    };
    // Called once for a run, when its first record is taken to be found; only then is the run put
    // to `belongs` and counted, as earlier records could change the answer.
    const auto settle = [&](const QString &run, RunSeen &seen) {
        seen.begun = true;
        kept += belongs(recordsOfRun(run)) ? 1 : 0;
    };
    const auto unsettled = [&] {
        return std::any_of(runs.cbegin(), runs.cend(), [](const RunSeen &seen) { return !seen.begun; });
    };
    // Enough attempts are not enough to stop: a run seen only in part would be listed with the
    // wrong time, codes or databases, so reading goes on until each run met has settled or the
    // journal ends.
    while (kept < count || unsettled()) {
        std::optional<JournalRecord> record = journal.previous();
        if (!record)
            break;
        records.append(std::move(*record));
        const JournalRecord &read = records.last();
        // Counts only records that are not the run's own, and only once one of its own has been
        // read. The 64th such record settles the run without its "prepared".
        for (auto it = runs.begin(); it != runs.end(); ++it)
            if (!it->begun && it->ownSeen && it.key() != read.run && ++it->waited >= kPreparedLookBack)
                settle(it.key(), *it);
        if (read.run.isEmpty()) {
            kept += belongs({read}) ? 1 : 0;
            continue;
        }
        // The lookup creates the entry for a run met for the first time. For a recovery's record
        // it stays unsettled, which keeps the loop reading back towards the run's own records.
        RunSeen &seen = runs[read.run];
        if (seen.begun || isRecoveryRecord(read))
            continue;
        // Read backwards, a recovered run may give RecoveredCommitted, then its own InLimbo, then
        // Prepared: the first leaves it open, the second starts the wait and the third settles it.
        // Any other outcome of its own settles it at once.
        const bool mayFollowPrepared =
            read.outcome == rename::JournalOutcome::Renamed || read.outcome == rename::JournalOutcome::InLimbo;
        if (mayFollowPrepared)
            seen.ownSeen = true;
        else
            settle(read.run, seen);
    }
    // Grouping and condensing expect the oldest record first. An undo is recorded later than the
    // run it takes back, so it has already been read by the time that run is reached and the mark
    // is not missed.
    std::reverse(records.begin(), records.end());
    return historyLines(records, count, belongs);
}

QString historyTable(const QList<HistoryLine> &lines)
{
    // The order of the headings fixes the column indexes: the row builder below has to follow it,
    // and so do kRows (3) and kMs (4), which choose the right-aligned columns.
    QList<QStringList> cells{{Text::tr("時間"), Text::tr("使用者"), Text::tr("結果"), Text::tr("筆數"),
                              Text::tr("毫秒"), Text::tr("代號"), Text::tr("執行"), Text::tr("資料庫")}};
    for (const HistoryLine &line : lines)
        cells.append({printable(line.time), printable(line.user), printable(line.outcome), QString::number(line.rows),
                      QString::number(line.durationMs), printable(line.codes), printable(line.run),
                      printable(line.database)});
    // Sized from the heading row and indexed by the cells of each row, so no row may have more
    // cells than there are headings.
    QList<int> widths(cells.first().size(), 0);
    for (const QStringList &row : cells)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], displayWidth(row[i]));
    // Counts read right-aligned; the last column is not padded.
    constexpr int kRows = 3, kMs = 4;
    QString table;
    for (const QStringList &row : cells) {
        QStringList shown;
        for (qsizetype i = 0; i < row.size(); ++i)
            shown << (i == kRows || i == kMs ? paddedLeft(row[i], widths[i])
                      : i + 1 == row.size()  ? row[i]
                                             : padded(row[i], widths[i]));
        table += shown.join(QStringLiteral("  ")) + u'\n';
    }
    return table;
}

} // namespace vondal::cli
