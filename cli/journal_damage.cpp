/*
 * Reads the journal for the commands and warns on standard error of each damaged line before the
 * whole records are handed on.
 */
#include "journal_damage.h"

#include "terminal_output.h"

#include <QCoreApplication>
#include <QDir>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(cli)
};

} // namespace

void tellDamagedJournalLines(const QList<qint64> &lines)
{
    for (const qint64 line : lines)
        writeText(stderr, Text::tr("紀錄檔 %1 第 %2 行不是完整的紀錄，略過..!")
                                  .arg(QDir::toNativeSeparators(rename::journalPath()))
                                  .arg(line) +
                              u'\n');
}

QList<rename::JournalRecord> readJournal()
{
    // Filled by the reader with line numbers; when it stays empty, nothing is written.
    QList<qint64> damaged;
    QList<rename::JournalRecord> records = rename::journalRecords(&damaged);
    tellDamagedJournalLines(damaged);
    return records;
}

} // namespace vondal::cli
