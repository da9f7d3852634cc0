// What a rename is asked to do: pairs of codes, each an old code and the code it becomes, how they
// are checked, and who says whether histories may be merged.
#pragma once

#include "rename/sql/code_pair.h"

#include <QList>
#include <QString>

#include <functional>

namespace vondal::rename {

struct HistoryMerge; // history_merge.h

// The operator's word on merging histories, asked before the commit; true to merge.
using AllowMerge = std::function<bool(const QList<HistoryMerge> &merges)>;

// For a run that takes another back: how many rows of a column the run taken back gave its new
// code, by the database's section (for a run over several), the column and the table. Rows of the
// code beyond them took it since, and moved back they would read as another person's: they are a
// merge. None: the run takes nothing back.
using RowsGiven = std::function<quint64(const QString &section, const QString &column, const QString &table)>;

struct RenameRequest {
    enum class Checks {
        OnePair, // the window's: one pair, refused with the first problem, in the window's words
        Batch,   // many pairs, every problem of which was reported before: refused with the first one found inside
        // The pairs of a run that ended renamed, for the rows others wrote with its old codes
        // since: each old code must be nobody's and each new code an employee's; rows already
        // holding a new code are that employee's own, never a merge.
        Finish,
    };
    QList<CodePair> pairs;
    Checks checks = Checks::OnePair;
    AllowMerge allowMerge = {}; // asked when rows already hold a new code; none: refused
    // The answer waits for a person (the window's question): asked with no transaction open, so
    // that a question left standing holds none of the tills' rows (see merge_question.h).
    bool mergeAnswerWaits = false;
    RowsGiven rowsGiven = {};
};

} // namespace vondal::rename
