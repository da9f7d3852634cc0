// Many renames in one transaction, from a batch file of "OLD,NEW" lines (UTF-8; blank lines and
// lines starting with '#' skipped; blanks around each field removed, Unicode's included). Every
// line is checked before anything changes, and every problem is reported with its line number.
#pragma once

#include "db/channels.h"
#include "pair_checks.h"
#include "rename_request.h"

#include <QList>

namespace vondal::rename {

using BatchPair = CodePair;
using BatchProblem = PairProblem;

struct Batch {
    QList<CodePair> pairs;
    QList<PairProblem> problems; // in line order
};

// The file's own problems: a line that is not valid UTF-8 or not two fields, and every problem
// of the codes alone (see pair_checks.h), no pair at all included. The file is UTF-8, or UTF-16
// with its byte-order mark; a line starting with '#' is a comment, and so is what follows a '#'
// that comes after a blank.
Batch parseBatch(const QByteArray &file);
// Adds the problems only the database can show. Raises DbError.
void checkBatchAgainstDatabase(Batch &batch, db::LookupChannel &lookup);

// The batch renames through runRename (rename_run.h), with RenameRequest::Checks::Batch.

} // namespace vondal::rename
