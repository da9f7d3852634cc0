// Turns a Firebird status into the driver's error, with the server's full text and a kind that
// callers can act on (a lost connection, a lock conflict).
#pragma once

#include "../driver_api.h"
#include "fb_client.h"

namespace vondal::driver::fb {

DriverError toDriverError(const FbClient &client, Firebird::IStatus *status, ErrorKind fallbackKind = ErrorKind::Other);

// Runs calls into the client library with a status of their own; a Firebird error leaves as the
// driver's error.
template <typename Calls>
auto callClient(const ClientPtr &client, Calls &&calls, ErrorKind fallbackKind = ErrorKind::Other)
{
    try {
        Status status(client);
        return calls(status);
    } catch (const Firebird::FbException &e) {
        throw toDriverError(*client, e.getStatus(), fallbackKind);
    }
}

} // namespace vondal::driver::fb
