// The journal as --history prints it: one line per attempt (a run over several databases once,
// with how it finally ended), in columns that stay aligned whatever the texts' widths.
#pragma once

#include "rename/journal/journal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vondal::cli {

struct HistoryLine {
    QString time;
    QString user;
    QString outcome;
    quint64 rows = 0;
    qint64 durationMs = 0;
    QString codes;
    QString run; // the run's id, shortened; empty for a run in one database
    QString database;
};

// The records of each attempt, oldest first: a run over several databases leaves several under its
// id.
QList<QList<rename::JournalRecord>> attempts(const QList<rename::JournalRecord> &records);
// The attempt's id as --history shows it: its own, or its run's in records of older versions; empty
// for an attempt in one database recorded before attempts had ids.
QString attemptId(const QList<rename::JournalRecord> &attempt);
// What the attempt changed: its last record that changed rows holds them all (a chain's renamed or
// in-limbo record).
QList<rename::JournalRecord::Change> attemptChanges(const QList<rename::JournalRecord> &attempt);
// The journal keeps its words in English; the table shows them in the operator's language.
QString outcomeShown(rename::JournalOutcome outcome);
// A journal's text as a terminal may show it: control characters, which could clear the screen,
// colour it or break a line of the table, and the marks that turn a line's direction, are shown as
// escapes instead of being sent.
QString printable(const QString &text);

// The attempts of the records (oldest first), the records of one run over several databases
// taken together. `belongs` keeps an attempt by its records; the last `count` attempts are kept.
QList<HistoryLine> historyLines(const QList<rename::JournalRecord> &records, int count,
                                const std::function<bool(const QList<rename::JournalRecord> &)> &belongs);
// The same for the last `count` attempts of the journal, read from its end only as far back as
// they and the runs they hold began.
QList<HistoryLine> recentHistoryLines(rename::JournalFromEnd &journal, int count,
                                      const std::function<bool(const QList<rename::JournalRecord> &)> &belongs);
// The lines under their headings, padded by how wide each text shows on a terminal.
QString historyTable(const QList<HistoryLine> &lines);
// How many columns of a terminal the text takes: two for each wide (East Asian) character.
int displayWidth(const QString &text);

} // namespace vondal::cli
