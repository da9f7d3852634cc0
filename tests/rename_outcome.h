// Runs the rename as the window does (recorded, as every run is) and tells how it ended: the text
// of its error (empty when none) and whether a check refused it, after its warning or with that
// text.
#pragma once

#include "app/form/form_rename.h"
#include "db/channels.h"

namespace vondal::testing {

struct RenameOutcome {
    QString error;
    bool refused = false;
};

inline RenameOutcome renameOutcome(app::FormPort &form, db::Channels &channels)
{
    const rename::RunEnd end = app::renameFromForm(form, channels);
    switch (end.outcome) {
    case rename::Outcome::Renamed:
    case rename::Outcome::Interrupted:
        return {};
    case rename::Outcome::Refused:
        return {end.problems.isEmpty() ? end.detail : QString(), true};
    default:
        return {end.detail, false};
    }
}

} // namespace vondal::testing
