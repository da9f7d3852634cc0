// The record of every rename attempt: one line of JSON each, appended to
// $XDG_STATE_HOME/EmpCode/renames.jsonl (~/.local/state/EmpCode/renames.jsonl when the variable
// is unset), a file only its owner can read.
#pragma once

#include "journal_outcome.h"
#include "rename/run/outcome.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vondal::rename {

struct JournalRecord {
    struct Pair {
        QString oldCode;
        QString newCode;
    };
    using Change = TableChange;
    using Merge = MergeMade;
    QDateTime time;
    QString user;       // the operating system's
    QString database;   // as configured; never the login (for a run over several: their sections)
    QString connection; // the connections file's section of a run in one database; empty in older records
    QString run;        // a run over several databases: its id, as in its transaction's description
    QString id;         // every run's own id (a run over several databases: its run id); empty in older records
    QString undoes;     // a run that took another back (--undo): that run's id
    QString finishes;   // a run that finished another's rows left behind (--finish): that run's id
    QList<Pair> pairs;
    JournalOutcome outcome = JournalOutcome::RolledBack;
    QString detail; // the error's text or the warning; empty when renamed
    QList<Change> changes;
    bool mergeAllowed = false; // the operator allowed histories to be merged (--merge, or the window's Yes)
    QList<Merge> merged;
    QStringList retries; // the errors of earlier tries that a conflict rolled back
    // Rows still holding an old code after the commit, and why they could not be counted.
    QList<LeftBehind> leftBehind;
    QString leftBehindUnread;
    qint64 durationMs = 0;
};

// The earlier run that a run takes up, as its record names it: taken back (--undo, `undoes`), or
// its rows left behind finished (--finish, `finishes`).
struct TakenUp {
    enum class How { Nothing, Undo, Finish };
    How how = How::Nothing;
    QString id;
    QString undone() const { return how == How::Undo ? id : QString(); }
    QString finished() const { return how == How::Finish ? id : QString(); }
};

QString journalPath();
// Appends the record on a line of its own, even after a line cut short, and whole: programs
// appending at once wait for each other. A record that cannot be written changes nothing else:
// the reason goes to standard error and the call returns false.
bool appendToJournal(const JournalRecord &record);
// Every record, oldest first. Lines that are not whole records (cut short, or a field of the wrong
// type) are skipped; their numbers, counted from 1, go to `damagedLines`.
QList<JournalRecord> journalRecords(QList<qint64> *damagedLines = nullptr);
// The last `count` records, oldest first.
QList<JournalRecord> lastJournalRecords(int count);

// The journal read from its end, newest record first, a block at a time: what it costs grows with
// how far back the reader goes, not with the journal's size, however long a damaged line. Lines
// that are not whole records are skipped.
class JournalFromEnd {
  public:
    JournalFromEnd();
    // The record before the last one returned; none at the journal's start.
    std::optional<JournalRecord> previous();
    // The numbers, counted from 1, of the lines passed by as damaged. Reads the journal up to the
    // last of them, and ends the reading: call it when done.
    QList<qint64> damagedLines();

  private:
    struct Line {
        qint64 offset;
        QByteArray text;
    };
    QByteArray joinedPieces();

    QFile file_;
    qint64 position_ = 0;      // where the blocks read so far begin
    QList<QByteArray> pieces_; // a line whose beginning is in a block not yet read, in order
    QList<Line> lines_;        // whole lines not yet returned, oldest first
    QList<qint64> damagedAt_;  // where the damaged lines passed by begin, in order
};

} // namespace vondal::rename
