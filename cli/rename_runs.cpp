/*
 * Turns the request into one job, runs it and returns the exit code. The session supplies the
 * merge answer and the console, and says the counts and the end.
 */
#include "rename_runs.h"

#include "rename/job/rename_job.h"
#include "rename_session.h"

namespace vondal::cli {

int renameInSections(const PairsRequest &request, const QStringList &sections)
{
    RenameSession session(request);
    rename::RenameJob job{request.pairs, request.problems, request.path, request.checks};
    job.sections = sections.isEmpty() ? QStringList{QStringLiteral("Vondal")} : sections;
    job.dryRun = request.dryRun;
    job.allowMerge = session.allowMerge();
    if (request.undo) {
        job.rowsGiven = rowsGivenBy(*request.undo);
        job.takesUp = {rename::TakenUp::How::Undo, request.undo->id};
    }
    if (!request.finishes.isEmpty())
        job.takesUp = {rename::TakenUp::How::Finish, request.finishes};
    // Captures the session by reference, which holds because the session outlives the job, both
    // being locals here.
    job.counted = [&](const QList<rename::RowsToRename> &counts, const QString &member) {
        session.sayCounts(counts, member);
    };
    // The job must be filled in completely before this call.
    const rename::RunEnd end = rename::runJob(job, session.console());
    return request.dryRun ? session.presentDryRun(end) : session.present(end);
}

} // namespace vondal::cli
