// The recovery of runs over several databases that a crash or a lost connection left in limbo.
// A run is resolved only on evidence, the same way in every database:
// - committed when any database's record shows it committed (a resolution from limbo keeps one,
//   as gfix -commit does), or when its witness (the first member, which the coordinator commits
//   first) no longer holds it in limbo and its EMPLOYEE shows the first pair's new code and not
//   the old one;
// - rolled back when a record shows it rolled back, when the witness still holds it in limbo (the
//   coordinator had committed nowhere), or when the witness's EMPLOYEE shows the old code and not
//   the new one;
// - for a finish (whose witness's EMPLOYEE is the same either way), committed when its witness no
//   longer holds it in limbo: a rollback leaves the witness for last, and in limbo when any other
//   part could not be rolled back;
// - otherwise left in limbo, with the reason and what the administrator can check.
#pragma once

#include "chain_rename.h"

#include <functional>

namespace vondal::rename {

struct RecoveryStep {
    enum class Action {
        Committed,
        RolledBack,
        LeftInLimbo,
        Unreachable, // the database could not be looked at; `reason` holds the error
    };
    QString database;
    qint64 transaction = 0;
    QByteArray description;
    QString runId;
    Action action = Action::LeftInLimbo;
    bool dryRun = false; // decided but not done
    QString reason;      // why it was decided so, or why it could not be
};

// Looks at every member, decides every run it finds in limbo and, unless dryRun, resolves it in
// each member that holds it. Each step is passed on as it happens; a member that cannot be looked
// at is one step and the others are still resolved. Returns every step.
QList<RecoveryStep> recoverChain(QList<ChainMember> &members, bool dryRun = false,
                                 const std::function<void(const RecoveryStep &)> &onStep = {});

} // namespace vondal::rename
