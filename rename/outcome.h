// How a rename ended, told apart in one place from what the run raised, for each thing that
// reports it: the window's message, the command line's exit code and the journal's record.
#pragma once

#include "db/db_error.h"

#include <QString>

#include <exception>

namespace vondal::rename {

enum class Outcome {
    Renamed,
    Refused,     // a check refused the codes; its warning was shown, or its text is the detail; nothing changed
    RolledBack,  // a database or connection error; everything was rolled back
    Unknown,     // the connection was lost during the commit and the outcome cannot be read back
    InLimbo,     // a run over several databases may be prepared in some and not ended: --recover
    Interrupted, // stopped on request; everything was rolled back
};

struct RunEnd {
    Outcome outcome = Outcome::Renamed;
    QString detail; // the error's text, or a refusal's that no warning showed; empty when renamed or interrupted
};

// What a run that raised this ended as; an exception that is none of the run's own ends it as
// rolled back, its text the detail.
RunEnd runEndOf(const std::exception_ptr &raised);
// The text of an error that is none of the run's own.
QString unexpectedErrorText(const QString &what);
// The journal's word for it.
QString journalOutcome(Outcome outcome);

// The error of a run that rolled back, with the line that says so; `where` (a database's name,
// or a step) goes before the error's own text when given.
db::DbError rolledBack(const db::DbError &error, const QString &where = QString());

} // namespace vondal::rename
