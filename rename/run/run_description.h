// The description that a run over several databases leaves with its prepared transaction in
// every database, and from which a recovery learns what the run was:
//   EmpCode run <id> over <member>,<member>,... witness <member> old <code> new <code>[ finish]
// Every field is percent-encoded, so a section's name or a code can hold blanks and commas. The
// witness is the first member, the database whose EMPLOYEE held the first pair's old code (a
// finish's, marked so at the end: the new code).
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace vondal::rename {

struct RunDescription {
    QString runId;
    QStringList members;
    // Empty in a description written before runs named their witness.
    QString witness;
    QString oldCode; // the first pair's
    QString newCode;
    // Moved the rows an earlier run of these codes left behind: its witness's EMPLOYEE is the same
    // before and after, so it tells nothing of how the run ended.
    bool finish = false;
};

QByteArray describeRun(const RunDescription &run);
// Only a whole description of this program's, in this format or the earlier one without a
// witness; anything else is another program's.
std::optional<RunDescription> parseRunDescription(const QByteArray &description);
// The description fit to print: control characters escaped.
QString printableDescription(const QByteArray &description);

} // namespace vondal::rename
