// The journal as a decorator of the run: the rename's end, recorded as it is, whichever way it
// ended, and passed on unchanged; a record that cannot be written never changes it.
#pragma once

#include "db/channels.h"
#include "journal.h"
#include "rename/chain/chain_recovery.h"
#include "rename/chain/chain_rename.h"
#include "rename/request/rename_request.h"
#include "rename/run/outcome.h"
#include "rename/run/rename_run.h"
#include "rename/run/run_description.h"

#include <QHash>

#include <optional>

namespace vondal::rename {

// `takesUp`: the earlier run this one takes back or finishes, for its record.
RunEnd runRecordedRename(const RenameRequest &request, db::Channels &channels, Progress &progress,
                         const TakenUp &takesUp = {});
// A run over several databases under a new id: recorded as "prepared" once every database has
// promised the commit, then as it ended ("renamed", "refused", "rolled back" or "in limbo"), each
// change naming its database.
RunEnd runRecordedChainRename(QList<ChainMember> &members, const QList<CodePair> &pairs, Progress &progress,
                              const AllowMerge &allowMerge = {}, ChainObserver *observer = nullptr,
                              const RowsGiven &rowsGiven = {}, ChainWork work = ChainWork::Rename,
                              const TakenUp &takesUp = {});
// A rename that ended before it began: refused by the checks, with every problem, or ended by its
// configuration, a connection that could not be opened, or a stop ("not started").
struct NotStarted {
    QString connection; // the section of a run in one database
    QString database;   // as configured, or the sections of a run over several
    QList<CodePair> pairs;
    qint64 durationMs = 0; // the checks' time
    TakenUp takesUp = {};
};
void recordNotStarted(const NotStarted &run, const RunEnd &end);
// One record per database and transaction that the recovery resolved ("recovered: committed" or
// "recovered: rolled back"), or left in limbo ("in limbo"), with the pairs of its run as the
// journal has them: the journal is read once, at the first step that needs it.
class RecoveryRecorder {
  public:
    void record(const RecoveryStep &step);
    // The journal's damaged lines passed by when it was read for the runs' pairs.
    const QList<qint64> &damagedJournalLines() const { return damaged_; }

  private:
    QList<JournalRecord::Pair> pairsOf(const RunDescription &run);
    std::optional<QHash<QString, QList<JournalRecord::Pair>>> pairsByRun_;
    QList<qint64> damaged_;
};

} // namespace vondal::rename
