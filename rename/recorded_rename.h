// The rename with its record in the journal, whichever way it ends. The rename's own outcome
// passes through unchanged; a record that cannot be written never changes it.
#pragma once

#include "chain_recovery.h"
#include "chain_rename.h"
#include "code_pair.h"
#include "db/channels.h"
#include "form_port.h"
#include "journal.h"
#include "outcome.h"
#include "run_description.h"

#include <QHash>

#include <optional>

namespace vondal::rename {

void runRecordedRename(RunReporter &reporter, db::Channels &channels, const CodePair &pair, FormPort *fields = nullptr);
// The window's: its codes as typed, its fields moved as a refusal moves them.
void runRecordedRename(FormPort &form, db::Channels &channels);
void runRecordedBatchRename(RunReporter &reporter, db::Channels &channels, const QList<CodePair> &pairs);
// A run over several databases under a new id: recorded as "prepared" once every database has
// promised the commit, then as it ended ("renamed", "refused", "rolled back" or "in limbo"), each
// change naming its database.
void runRecordedChainRename(RunReporter &reporter, QList<ChainMember> &members, const QList<CodePair> &pairs,
                            ChainObserver *observer = nullptr);
// A rename that ended before it began: refused by the checks, with every problem, or stopped by a
// connection that could not be opened ("rolled back", as a run that failed there is).
struct NotStarted {
    QString connection; // the section of a run in one database
    QString database;   // as configured, or the sections of a run over several
    QList<CodePair> pairs;
    QString detail;
    qint64 durationMs = 0; // the checks' time
};
void recordNotStarted(const NotStarted &run, Outcome outcome);
// One record per database and transaction that the recovery resolved ("recovered: committed" or
// "recovered: rolled back"), or left in limbo ("in limbo"), with the pairs of its run as the
// journal has them: the journal is read once, at the first step that needs it.
class RecoveryRecorder {
  public:
    void record(const RecoveryStep &step);

  private:
    QList<JournalRecord::Pair> pairsOf(const RunDescription &run);
    std::optional<QHash<QString, QList<JournalRecord::Pair>>> pairsByRun_;
};

} // namespace vondal::rename
