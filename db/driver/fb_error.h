// Turns a Firebird status into the driver's error, with the server's full text and a kind that
// callers can act on (a lost connection, a lock conflict).
#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

DriverError toDriverError(const FbClient &client, Firebird::IStatus *status, ErrorKind fallbackKind = ErrorKind::Other);

} // namespace vondal::driver::fb
