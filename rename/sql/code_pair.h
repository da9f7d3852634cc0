// An old code and the code it becomes, as the statements carry them.
#pragma once

#include <QString>

namespace vondal::rename {

struct CodePair {
    int line = 0; // the batch file's line; 0 for codes typed in the window or given as options
    QString oldCode;
    QString newCode;
};

} // namespace vondal::rename
