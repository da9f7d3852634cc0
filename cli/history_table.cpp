#include "history_table.h"

#include <QCoreApplication>
#include <QHash>

namespace vondal::cli {
namespace {

using rename::JournalRecord;

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(history)
};

// The journal keeps its words in English; the table shows them in the operator's language.
QString outcomeShown(const QString &word)
{
    static const QList<std::pair<const char *, const char *>> words{
        {"renamed", QT_TRANSLATE_NOOP("history", "已更新")},
        {"refused", QT_TRANSLATE_NOOP("history", "已拒絕")},
        {"rolled back", QT_TRANSLATE_NOOP("history", "已復原")},
        {"unknown", QT_TRANSLATE_NOOP("history", "結果不明")},
        {"prepared", QT_TRANSLATE_NOOP("history", "已準備")},
        {"in limbo", QT_TRANSLATE_NOOP("history", "未決")},
        {"recovered: committed", QT_TRANSLATE_NOOP("history", "補救：已提交")},
        {"recovered: rolled back", QT_TRANSLATE_NOOP("history", "補救：已撤銷")},
    };
    for (const auto &[stored, shown] : words)
        if (word == QLatin1String(stored))
            return Text::tr(shown);
    return word;
}

QString codesShown(const QList<JournalRecord::Pair> &pairs)
{
    if (pairs.isEmpty())
        return QString();
    const QString first = pairs.first().oldCode + QStringLiteral(" -> ") + pairs.first().newCode;
    if (pairs.size() == 1)
        return first;
    return Text::tr("%1（共 %2 組）").arg(first).arg(pairs.size());
}

// The records of one attempt: a run over several databases leaves several under its id.
QList<QList<JournalRecord>> attempts(const QList<JournalRecord> &records)
{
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

quint64 rowsOf(const JournalRecord &record)
{
    quint64 rows = 0;
    for (const JournalRecord::Change &change : record.changes)
        rows += change.rows;
    return rows;
}

HistoryLine lineOf(const QList<JournalRecord> &attempt)
{
    const JournalRecord &first = attempt.first();
    HistoryLine line{first.time.toString(Qt::ISODate),
                     first.user,
                     outcomeShown(attempt.last().outcome),
                     0,
                     0,
                     QString(),
                     first.run.left(8),
                     QString()};
    QStringList databases;
    for (const JournalRecord &record : attempt) {
        // The run's rows are those of its record that renamed; its work's time the longest one's.
        line.rows = qMax(line.rows, rowsOf(record));
        line.durationMs = qMax(line.durationMs, record.durationMs);
        if (line.codes.isEmpty())
            line.codes = codesShown(record.pairs);
        for (const QString &database : record.database.split(u',', Qt::SkipEmptyParts))
            if (!databases.contains(database))
                databases << database;
    }
    line.database = first.run.isEmpty() ? first.database : databases.join(u',');
    return line;
}

QString padded(const QString &text, int width)
{
    return text + QString(qMax(0, width - displayWidth(text)), u' ');
}

QString paddedLeft(const QString &text, int width)
{
    return QString(qMax(0, width - displayWidth(text)), u' ') + text;
}

} // namespace

int displayWidth(const QString &text)
{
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
    QList<HistoryLine> lines;
    for (const QList<JournalRecord> &attempt : attempts(records))
        if (belongs(attempt))
            lines.append(lineOf(attempt));
    return lines.mid(qMax<qsizetype>(0, lines.size() - count));
}

QString historyTable(const QList<HistoryLine> &lines)
{
    QList<QStringList> cells{{Text::tr("時間"), Text::tr("使用者"), Text::tr("結果"), Text::tr("筆數"),
                              Text::tr("毫秒"), Text::tr("代號"), Text::tr("執行"), Text::tr("資料庫")}};
    for (const HistoryLine &line : lines)
        cells.append({line.time, line.user, line.outcome, QString::number(line.rows), QString::number(line.durationMs),
                      line.codes, line.run, line.database});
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
