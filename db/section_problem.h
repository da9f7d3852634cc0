// What keeps a section of the connections file from being used, said in words that name the
// section, the key and the file, before any connection is tried. The window keeps the connection
// layer's own texts; the command line says this first.
#pragma once

#include <QString>

#include <optional>

namespace vondal::db {

// Empty when the connections file is there and readable.
std::optional<QString> connectionsFileProblem();
// Empty when the section names a driver that the drivers file describes and a database.
std::optional<QString> sectionProblem(const QString &section);

} // namespace vondal::db
