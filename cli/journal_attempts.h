// The journal's attempts as the commands pick them: those of some sections of the connections
// file, or the one whose id the operator gave.
#pragma once

#include "rename/journal/journal.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace vondal::cli {

// Whether an attempt belongs to one of the sections; every attempt does when none is given.
std::function<bool(const QList<rename::JournalRecord> &)> ofSections(const QStringList &sections);

// The one attempt whose id begins with `prefix`, of the given sections only when there are any;
// none, said as a usage error, when no attempt or several have such an id.
std::optional<QList<rename::JournalRecord>> attemptById(const QList<rename::JournalRecord> &records,
                                                        const QString &prefix, const QStringList &sections);

} // namespace vondal::cli
