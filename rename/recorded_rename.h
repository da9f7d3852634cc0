// The rename with its record in the journal, whichever way it ends. The rename's own outcome
// passes through unchanged; a record that cannot be written never changes it.
#pragma once

#include "batch.h"
#include "db/channels.h"
#include "form_port.h"

namespace vondal::rename {

void runRecordedRename(FormPort &form, db::Channels &channels);
void runRecordedBatchRename(FormPort &form, db::Channels &channels, const QList<BatchPair> &pairs);

} // namespace vondal::rename
