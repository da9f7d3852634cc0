// A usage error, said on standard error with where to read how to use the program.
#pragma once

#include <QString>

namespace vondal::cli {

void printUsage(const QString &why);

} // namespace vondal::cli
