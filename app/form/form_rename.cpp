#include "form_rename.h"

#include "rename/job/rename_job.h"
#include "rename/run/left_behind.h"
#include "window_texts.h"

namespace vondal::app {
namespace {

using Kind = rename::PairProblem::Kind;

// A refused code is one the operator retypes: the focus goes to it, before the warning for a code
// that cannot be stored and after it for a new code in use, which is cleared first.
void presentRefusal(FormPort &form, const rename::RunEnd &end)
{
    const Kind kind = end.problems.first().kind;
    if (kind == Kind::ControlInNew)
        form.focusNewCode();
    else if (kind == Kind::OldMissing || kind == Kind::BlankOld)
        form.focusOldCode();
    form.showMessage(end.detail, MessageKind::Warning);
    if (kind == Kind::NewInUse) {
        form.setNewCode(QString());
        form.focusOldCode();
    }
}

} // namespace

rename::RunEnd renameFromForm(FormPort &form, db::Channels &channels)
{
    rename::RenameJob job{{{0, form.oldCode(), form.newCode()}}};
    job.allowMerge = [&form](const QList<rename::HistoryMerge> &merges) { return form.allowHistoryMerge(merges); };
    job.mergeAnswerWaits = true; // a dialog: the operator may take his time
    const rename::RunEnd end = rename::runJob(job, channels, form);
    presentEnd(form, end);
    return end;
}

void presentEnd(FormPort &form, const rename::RunEnd &end)
{
    if (end.committed()) {
        // Rows that others wrote with the old code while the run went are said with the done.
        QStringList lines{texts::done()};
        lines += rename::leftBehindLines(end);
        form.showMessage(lines.join(u'\n'), MessageKind::Information);
    } else if (end.outcome == rename::Outcome::Refused && !end.problems.isEmpty())
        presentRefusal(form, end);
}

bool endsInError(const rename::RunEnd &end)
{
    // The operator who declined a merge was shown what it would have joined: nothing more to say.
    return !end.committed() && end.outcome != rename::Outcome::Interrupted && !end.mergeDeclined &&
           !(end.outcome == rename::Outcome::Refused && !end.problems.isEmpty());
}

} // namespace vondal::app
