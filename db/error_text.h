// The text the operator reads for a driver's error: "dbExpress Error: " with the driver's
// description of it, and the database's own text on a line of its own when the database gave one.
#pragma once

#include "db_error.h"
#include "driver_api.h"
#include "text_codec.h"

namespace vondal::db {

// codec: how the database's text is to be read; null before any connection character set is known.
DbError errorFor(const driver::DriverError &error, const TextCodec *codec);

} // namespace vondal::db
