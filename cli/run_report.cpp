/*
 * Turns the records of one attempt into a text of many lines, and finds attempts by the start of
 * their id. runReport takes the run's identity, settings and codes from the attempt's first
 * record, then walks all its records for outcomes, merges, time, retries and rows left behind. The
 * helpers that build a whole line end it themselves, so the report is put together by plain
 * appending, in reading order. Text taken from the journal goes through printable on its way in;
 * the translated labels do not.
 */
#include "run_report.h"

#include "history_table.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

using rename::JournalRecord;

struct Text {
    Q_DECLARE_TR_FUNCTIONS(history)
};

QString line(const QString &label, const QString &value)
{
    return label + Text::tr("：") + printable(value) + u'\n';
}

// "TABLE.COLUMN", under its database in a run over several.
QString place(const QString &database, const QString &table, const QString &column)
{
    // With a database the result is "HR EMP.CODE", without one just "EMP.CODE".
    return (database.isEmpty() ? QString() : printable(database) + u' ') + printable(table) + u'.' + printable(column);
}

QString changeLine(const JournalRecord::Change &change)
{
    QString text = QStringLiteral("  ") + place(change.database, change.table, change.column) + Text::tr("：") +
                   Text::tr("%1 筆").arg(change.rows);
    if (!change.triggers.isEmpty())
        text += Text::tr("；觸發程序：%1").arg(printable(change.triggers.join(QStringLiteral(", "))));
    for (const QString &reason : change.leftOut)
        text += Text::tr("；%1").arg(printable(reason));
    return text + u'\n';
}

QString outcomeLine(const JournalRecord &record)
{
    QString text =
        QStringLiteral("  ") + printable(record.time.toString(Qt::ISODate)) + u' ' + outcomeShown(record.outcome);
    // The database is named only on a record that belongs to a run and stands for a single
    // database. A joined list such as "A,B" holds a comma and is left off, as runReport already
    // shows it at the top.
    if (!record.run.isEmpty() && !record.database.contains(u','))
        text += u' ' + printable(record.database);
    if (!record.detail.isEmpty())
        text += Text::tr("：") + printable(record.detail);
    return text + u'\n';
}

} // namespace

QList<QList<JournalRecord>> attemptsWithId(const QList<JournalRecord> &records, const QString &prefix)
{
    QList<QList<JournalRecord>> found;
    for (const QList<JournalRecord> &attempt : attempts(records)) {
        const QString id = attemptId(attempt);
        // An attempt without an id is passed over even for an empty prefix, which matches each of
        // the others. Several attempts may match, and they keep the order attempts gave them.
        if (!id.isEmpty() && id.startsWith(prefix, Qt::CaseInsensitive))
            found.append(attempt);
    }
    return found;
}

QString runReport(const QList<JournalRecord> &attempt)
{
    // The attempt must hold at least one record: first() on an empty list is not allowed.
    const JournalRecord &first = attempt.first();
    QString report = line(Text::tr("執行"), attemptId(attempt));
    report += line(Text::tr("時間"), first.time.toString(Qt::ISODate));
    report += line(Text::tr("使用者"), first.user);
    report += line(Text::tr("資料庫"), first.database);
    if (!first.connection.isEmpty())
        report += line(Text::tr("連線設定"), first.connection);
    if (!first.finishes.isEmpty())
        report += line(Text::tr("完成"), first.finishes);
    report += Text::tr("代號") + Text::tr("：") + u'\n';
    for (const JournalRecord::Pair &pair : first.pairs)
        report +=
            QStringLiteral("  ") + printable(pair.oldCode) + QStringLiteral(" -> ") + printable(pair.newCode) + u'\n';
    report += Text::tr("結果") + Text::tr("：") + u'\n';
    for (const JournalRecord &record : attempt)
        report += outcomeLine(record);
    const QList<JournalRecord::Change> changes = attemptChanges(attempt);
    QList<JournalRecord::Merge> merged;
    qint64 durationMs = 0;
    for (const JournalRecord &record : attempt) {
        // A later record's merges replace an earlier one's rather than adding to them, so the same
        // merge recorded twice is listed once. A record without merges leaves the list as it was.
        if (!record.merged.isEmpty())
            merged = record.merged;
        // The longest time counts, not the sum: records of 200 and 900 ms give 900.
        durationMs = qMax(durationMs, record.durationMs);
    }
    report += line(Text::tr("毫秒"), QString::number(durationMs));
    // This heading is written even when nothing changed, with the word for none beside it; the
    // merges, retries and rows left behind have no heading when empty.
    report += Text::tr("更新") + Text::tr("：") + (changes.isEmpty() ? Text::tr("無") : QString()) + u'\n';
    for (const JournalRecord::Change &change : changes)
        report += changeLine(change);
    if (!merged.isEmpty()) {
        report += Text::tr("合併") + Text::tr("：") + u'\n';
        for (const JournalRecord::Merge &merge : merged)
            report += QStringLiteral("  ") + place(merge.database, merge.table, merge.column) + Text::tr("：") +
                      Text::tr("新員工代號 %1 原有的 %2 筆資料併入 %3")
                          .arg(printable(merge.newCode))
                          .arg(merge.rows)
                          .arg(printable(merge.oldCode)) +
                      u'\n';
    }
    QStringList retries;
    QList<rename::LeftBehind> leftBehind;
    for (const JournalRecord &record : attempt) {
        retries += record.retries;
        leftBehind += record.leftBehind;
    }
    if (!retries.isEmpty()) {
        report += Text::tr("重試") + Text::tr("：") + u'\n';
        for (const QString &retry : retries)
            report += QStringLiteral("  ") + printable(retry) + u'\n';
    }
    if (!leftBehind.isEmpty()) {
        report += Text::tr("仍是原代號") + Text::tr("：") + u'\n';
        // The old code follows in brackets only where the record has one, as in "HR EMP.CODE：3 筆
        // (A01)".
        for (const rename::LeftBehind &left : leftBehind)
            report += QStringLiteral("  ") + place(left.database, left.table, left.column) + Text::tr("：") +
                      Text::tr("%1 筆").arg(left.rows) +
                      (left.oldCode.isEmpty() ? QString() : QStringLiteral(" (") + printable(left.oldCode) + u')') +
                      u'\n';
    }
    return report;
}

} // namespace vondal::cli
