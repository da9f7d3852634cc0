// The connections file's sections as the commands name them: all of them, and why none can be
// looked at.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vondal::cli {

QStringList everySection();
// Why no section can be looked at: the file's own problem, or that it holds none.
QString noSectionText();
// What keeps any of the sections from being used, each named with its file; none when all can be.
std::optional<QString> unusableSections(const QStringList &sections);

} // namespace vondal::cli
