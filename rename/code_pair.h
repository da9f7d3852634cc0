// What a rename is asked to do: pairs of codes, each an old code and the code it becomes.
#pragma once

#include <QList>
#include <QString>

namespace vondal::rename {

struct CodePair {
    int line = 0; // the batch file's line; 0 for codes typed in the window or given as options
    QString oldCode;
    QString newCode;
};

} // namespace vondal::rename
