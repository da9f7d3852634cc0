// Loads the driver library named in the drivers file and obtains a driver from its entry function.
#pragma once

#include "driver_api.h"

#include <QByteArray>

#include <memory>

namespace vondal::db {

struct DriverSettings {
    QByteArray libraryName;   // LibraryName: a bare name is looked for beside the executable first
    QByteArray vendorLib;     // VendorLib: the database client library
    QByteArray getDriverFunc; // GetDriverFunc: the entry function's name
};

// Raises DbError "Unable to Load %s" or "Unable to Find Procedure %s".
std::unique_ptr<driver::Driver> loadDriver(const DriverSettings &settings);

// For a program that handles SIGINT and SIGTERM itself, before its first connection: every driver
// loaded from then on leaves those signals to it instead of shutting its engine down.
void leaveSignalsToProgram();

// For the end of the program, returning exitCode: ends every client library that a driver loaded,
// so that their threads stop before the process does. When an opening given up on may still be
// inside one, the process ends here instead, without the static destructors that would tear the
// library down under that attempt.
int endDrivers(int exitCode);

} // namespace vondal::db
