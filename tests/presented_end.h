// A run's end presented on a form as the window presents one ("處理完成..!" once renamed, a
// refusal's warning), for tests that read what a run said where it used to say it itself.
#pragma once

#include "app/form/form_rename.h"

namespace vondal::testing {

// The text of the end's error, or of the schema's refusal: empty when there is none.
inline QString errorOf(const rename::RunEnd &end)
{
    return app::endsInError(end) ? end.detail : QString();
}

// Presents the end, and returns the text of its error as errorOf does.
inline QString presented(app::FormPort &form, const rename::RunEnd &end)
{
    app::presentEnd(form, end);
    return errorOf(end);
}

// Why the run did not rename: its end's text; empty when it renamed.
inline QString failureOf(const rename::RunEnd &end)
{
    if (end.outcome == rename::Outcome::Renamed)
        return {};
    return end.detail.isEmpty() ? QStringLiteral("not renamed") : end.detail;
}

inline rename::RenameRequest batchRequest(const QList<rename::CodePair> &pairs)
{
    return {pairs, rename::RenameRequest::Checks::Batch};
}

} // namespace vondal::testing
