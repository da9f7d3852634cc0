// Runs the rename as the window does and tells how it ended: the text of the error it raised
// (empty when none) and whether a check refused it, after its warning or with that text.
#pragma once

#include "db/channels.h"
#include "db/db_error.h"
#include "rename/rename_plan.h"
#include "rename/rename_run.h"
#include "rename/silent_abort.h"

namespace vondal::testing {

struct RenameOutcome {
    QString error;
    bool refused = false;
};

inline RenameOutcome renameOutcome(rename::FormPort &form, db::Channels &channels)
{
    RenameOutcome outcome;
    try {
        rename::runRename(form, channels);
    } catch (const rename::SilentAbort &) {
        outcome.refused = true;
    } catch (const rename::SchemaRefusal &refusal) {
        outcome.refused = true;
        outcome.error = refusal.message();
    } catch (const db::DbError &error) {
        outcome.error = error.message();
    }
    return outcome;
}

} // namespace vondal::testing
