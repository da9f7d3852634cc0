// The connections file's sections as the commands name them: all of them, and why none can be
// looked at.
#pragma once

#include <QString>
#include <QStringList>

namespace vondal::cli {

QStringList everySection();
// Why no section can be looked at: the file's own problem, or that it holds none.
QString noSectionText();

} // namespace vondal::cli
