// The rename from the command line, in one database or several (a chain), for real or as a dry
// run: the options made a job (rename/job/rename_job.h), its end said on the terminal and turned
// into the exit code.
#pragma once

#include "rename/request/pair_checks.h"
#include "rename/request/rename_request.h"
#include "undo_plan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vondal::cli {

// The codes as given: a batch file's pairs, or --old and --new kept exactly as typed.
struct PairsRequest {
    QList<rename::CodePair> pairs;
    QList<rename::PairProblem> problems; // a batch file's own, of its lines and codes
    rename::RenameRequest::Checks checks = rename::RenameRequest::Checks::OnePair;
    QString path; // the batch file, to locate its problems
    bool dryRun = false;
    bool merge = false;             // histories may be merged (--merge)
    const UndoPlan *undo = nullptr; // the run this one takes back (--undo)
    QString finishes;               // the run whose rows left behind this one renames (--finish)
};

// In the one section, or in all of several as one run. The exit code (exit_codes.h).
int renameInSections(const PairsRequest &request, const QStringList &sections);

} // namespace vondal::cli
