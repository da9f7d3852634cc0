// --check's report: on a terminal a table with a column per section; otherwise one line per
// finding, "SECTION<TAB>finding<TAB>value", for scripts.
#pragma once

#include "rename/check/installation_check.h"

#include <QList>
#include <QString>

namespace vondal::cli {

QString checkReport(const QList<rename::InstallationCheck> &checks, bool terminal);

} // namespace vondal::cli
