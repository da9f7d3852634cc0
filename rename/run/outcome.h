// How a run ended, as one value that each thing reporting it reads: the window's dialogs and
// fields, the command line's lines and exit code, the journal's record. The run's own errors are
// told apart in one place (runEndOf); nothing past it needs to know what was raised.
#pragma once

#include "db/db_error.h"
#include "rename/request/pair_checks.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace vondal::rename {

enum class Outcome {
    Renamed,
    Refused,     // a check refused the codes (problems), or the schema refused the rename (detail); nothing changed
    RolledBack,  // a database or connection error; everything was rolled back
    Unknown,     // the connection was lost during the commit and the outcome cannot be read back
    InLimbo,     // a run over several databases may be prepared in some and not ended: --recover
    Interrupted, // stopped on request; everything was rolled back
};

// A table's column as the run renamed it (or would have: the rows of a run that did not commit
// changed nothing).
struct TableChange {
    QString database; // a run over several databases: the member's section; otherwise empty
    QString column;
    QString table;        // readable: without the catalog's padding
    quint64 rows = 0;     // the rows its statement changed
    QStringList triggers; // the UPDATE triggers the statement set off, "NAME (before)"
    QStringList leftOut;  // why pairs were left out of this table's column
};

// Rows that held a pair's new code already, joined with the old code's by a merge the operator
// allowed.
struct MergeMade {
    QString database;
    QString column;
    QString table;
    QString oldCode;
    QString newCode;
    quint64 rows = 0;
};

// Rows of a column that still hold an old code after the commit: written by others while the run
// went, or since. `empcode --finish RUN` moves them.
struct LeftBehind {
    QString database;
    QString column;
    QString table;
    QString oldCode; // the pairs' old code; empty when a count covers several pairs
    quint64 rows = 0;
};

struct RunEnd {
    Outcome outcome = Outcome::Renamed;
    // Refused by a check of the codes: every problem found, each with its kind; `detail` is how
    // they read together.
    QList<PairProblem> problems = {};
    QString detail = {};             // the error's text, or the refusal's; empty when renamed or interrupted
    QList<TableChange> changes = {}; // in the order the tables began, also those of a run that did not commit
    bool mergeAllowed = false;       // the operator allowed histories to be merged
    QList<MergeMade> merged = {};
    // Rolled back for an update conflict or a deadlock: the run may start again from its checks.
    bool conflicted = false;
    // The earlier tries that such a conflict ended, each its error's lines but the last.
    QStringList retries = {};
    // Counted after the commit; `leftBehindUnread` says why they could not be, when they could not.
    QList<LeftBehind> leftBehind = {};
    QString leftBehindUnread = {};

    // Refused because the operator, asked about a merge, would not allow it: said already.
    bool mergeDeclined = false;
    // False for a run that ended before anything was looked at: its connection could not open, or
    // a stop came while it opened.
    bool begun = true;

    bool committed() const { return outcome == Outcome::Renamed; }
    // Whether the rows of `changes` may be in the database: renamed, or not known to be otherwise.
    bool changesMayStand() const
    {
        return outcome == Outcome::Renamed || outcome == Outcome::Unknown || outcome == Outcome::InLimbo;
    }
};

// What a run that raised this ended as; an exception that is none of the run's own ends it as
// rolled back, its text the detail.
RunEnd runEndOf(const std::exception_ptr &raised);
// Runs the work and returns how it ended: renamed when it returned.
RunEnd endOf(const std::function<void()> &work);
// The text of an error that is none of the run's own.
QString unexpectedErrorText(const QString &what);

// Raised for an error or a stop that came before the run began (see RunEnd::begun): the run's end
// is its cause's.
class NotBegun : public std::exception {
  public:
    explicit NotBegun(std::exception_ptr cause) : cause_(std::move(cause)) {}
    const char *what() const noexcept override { return "not begun"; }
    const std::exception_ptr &cause() const { return cause_; }

  private:
    std::exception_ptr cause_;
};

// The error of a run that rolled back, with the line that says so; `where` (a database's name,
// or a step) goes before the error's own text when given.
db::DbError rolledBack(const db::DbError &error, const QString &where = QString());

} // namespace vondal::rename
