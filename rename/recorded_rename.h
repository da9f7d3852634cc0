// The rename with its record in the journal, whichever way it ends. The rename's own outcome
// passes through unchanged; a record that cannot be written never changes it.
#pragma once

#include "batch.h"
#include "chain_rename.h"
#include "db/channels.h"
#include "form_port.h"

namespace vondal::rename {

void runRecordedRename(FormPort &form, db::Channels &channels);
void runRecordedBatchRename(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs);
// A run over several databases under a new id: recorded as "prepared" once every database has
// promised the commit, then as it ended ("renamed", "rolled back" or "in limbo").
void runRecordedChainRename(FormPort &form, QList<ChainMember> &members, const QList<BatchPair> &pairs,
                            ChainObserver *observer = nullptr);
// A run over several databases that the checks refused, with every problem.
void recordRefusedChain(const QStringList &names, const QList<BatchPair> &pairs, const QString &problems);
// One record per database and transaction that the recovery resolved.
void recordRecovery(const QList<RecoveryStep> &steps);

} // namespace vondal::rename
