/*
 * Shows how far a run has come on standard error and puts its messages on standard output. On a
 * terminal each progress line overwrites the last without a newline, and progressShown_ remembers
 * that such a line is open, so whatever prints a lasting line calls endProgressLine first.
 * Elsewhere each report is a plain line of its own, and some are held back to keep a log short.
 * databaseBegun sets the name that later table lines carry and under which their passes are
 * counted.
 */
#include "console_reporter.h"

#include "console.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/table_discovery.h"
#include "terminal_output.h"

#include <QCoreApplication>

#include <algorithm>

namespace vondal::cli {
namespace {

constexpr int kBarWidth = 24;

// Expects done between 0 and count. With 3 of 8 done, 3 * 24 / 8 gives 9 marks and 15 dots; a
// count of 0 gives a full bar and avoids dividing by zero.
QString bar(int done, int count)
{
    const int filled = count > 0 ? done * kBarWidth / count : kBarWidth;
    return QString(filled, u'#') + QString(kBarWidth - filled, u'.');
}

void write(FILE *stream, const QString &text)
{
    writeText(stream, text);
}

} // namespace

// Progress goes to standard error, so that stream decides the style; redirecting standard output
// alone changes nothing here.
ConsoleReporter::ConsoleReporter() : terminal_(isTerminal(stderr)) {}

ConsoleReporter::~ConsoleReporter()
{
    endProgressLine();
}

bool ConsoleReporter::answerHistoryMerge(const QList<rename::HistoryMerge> &merges, bool allowed)
{
    if (!allowed) {
        // A single merge of another kind is enough to switch to the general wording.
        const bool takenSince = std::all_of(merges.begin(), merges.end(), [](const rename::HistoryMerge &merge) {
            return merge.kind == rename::HistoryMerge::Kind::TakenSince;
        });
        say(takenSince ? QCoreApplication::translate(
                             "cli", "有資料是原更新之後才使用這個代號的；若確定要把它們一併改回，請加上 --merge..!")
                       : QCoreApplication::translate(
                             "cli", "有資料已使用新員工代號；若確定要合併兩人的資料，請加上 --merge..!"));
        return false;
    }
    say(QCoreApplication::translate("cli", "依 --merge 合併：") + u'\n' +
        rename::historyMergeLines(merges).join(u'\n'));
    return true;
}

void ConsoleReporter::databaseBegun(const QString &name)
{
    database_ = name;
}

void ConsoleReporter::tableBegun(const QString &column, int index, int count, const QByteArray &table)
{
    // Each table starts its own waiting time, so the seconds said of the previous one must not
    // silence it.
    workingSaid_ = -1;
    Passes &passes = passes_[database_];
    // A change of column starts a new pass: the tables under EMPLOYEE_ID count as pass 1, and the
    // first one under CHG_USER begins pass 2. Keeping this by database lets each one hold its own
    // count when their reports alternate.
    if (column != passes.lastColumn) {
        passes.lastColumn = column;
        ++passes.pass;
    }
    const QString line = (database_.isEmpty() ? QString() : database_ + u' ') +
                         QCoreApplication::translate("cli", "第 %1 輪 %2 %3/%4 %5")
                             .arg(passes.pass)
                             .arg(column)
                             .arg(index)
                             .arg(count)
                             .arg(rename::readableCatalogName(table));
    if (!terminal_) {
        write(stderr, line + u'\n');
        return;
    }
    // Redrawn in place: carriage return, the line, then clear what a longer line left.
    write(stderr, QStringLiteral("\r%1 [%2]\x1b[K").arg(line, bar(index, count)));
    progressShown_ = true;
}

void ConsoleReporter::stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs)
{
    constexpr qint64 kFirstSaidMs = 2000, kSaidAgainSeconds = 10;
    const qint64 seconds = elapsedMs / 1000;
    // Calls at 2300 and 2900 ms both fall in second 2, so only the first speaks. Off a terminal
    // the next line then waits for second 12, since 2 + 10 is the first value that is no longer
    // too early.
    if (elapsedMs < kFirstSaidMs || seconds == workingSaid_ ||
        (!terminal_ && workingSaid_ >= 0 && seconds < workingSaid_ + kSaidAgainSeconds))
        return;
    workingSaid_ = seconds;
    showStatus((database_.isEmpty() ? QString() : database_ + u' ') +
               QCoreApplication::translate("cli", "%1 %2 已 %3 秒仍在處理：資料很多，或正等候其他程式鎖住的資料列")
                   .arg(column, rename::readableTableNames(tables))
                   .arg(seconds));
}

void ConsoleReporter::membersDone(const QString &phase, int done, int count)
{
    const QString line = QCoreApplication::translate("cli", "%1：%2/%3 個資料庫完成").arg(phase).arg(done).arg(count);
    if (!terminal_) {
        if (done == count)
            write(stderr, line + u'\n');
        return;
    }
    write(stderr, QStringLiteral("\r%1 [%2]\x1b[K").arg(line, bar(done, count)));
    progressShown_ = true;
}

void ConsoleReporter::committing()
{
    showStatus(QCoreApplication::translate("cli", "提交中…"));
}

void ConsoleReporter::countingLeftBehind()
{
    showStatus(QCoreApplication::translate("cli", "已提交；清點更新期間其他程式以原代號寫入的資料…"));
}

void ConsoleReporter::rollingBack()
{
    showStatus(QCoreApplication::translate("cli", "復原中…"));
}

void ConsoleReporter::retrying(int attempt, int tries, const QString &why, int pauseMs)
{
    endProgressLine();
    // The next attempt goes through the columns from the start, so its passes count from 1 again.
    passes_.clear();
    write(stderr,
          QCoreApplication::translate("cli", "與其他程式的更新衝突，已全部復原；%1 毫秒後重試（第 %2/%3 次）：%4")
                  .arg(pauseMs)
                  .arg(attempt)
                  .arg(tries)
                  .arg(why) +
              u'\n');
}

void ConsoleReporter::tableLeftOut(const QString &column, const QByteArray &table, const QStringList &reasons)
{
    endProgressLine();
    const QString where = (database_.isEmpty() ? QString() : database_ + u' ') + column + u' ' +
                          rename::readableCatalogName(table) + QStringLiteral(": ");
    for (const QString &reason : reasons)
        write(stderr, where + reason + u'\n');
}

void ConsoleReporter::showStatus(const QString &line)
{
    if (!terminal_) {
        write(stderr, line + u'\n');
        return;
    }
    write(stderr, QStringLiteral("\r%1\x1b[K").arg(line));
    progressShown_ = true;
}

void ConsoleReporter::endProgressLine()
{
    // The newline goes out only while a redrawn line is open, so calling this twice, or from the
    // destructor after a message, adds no blank line.
    if (progressShown_)
        write(stderr, QStringLiteral("\n"));
    progressShown_ = false;
}

void ConsoleReporter::say(const QString &text)
{
    // Both streams may share one screen; without this the message would continue on the progress
    // line.
    endProgressLine();
    write(stdout, text + u'\n');
}

} // namespace vondal::cli
