// Opening a connection waits on its server, and a server that accepts and never answers keeps it
// waiting until the connect timeout. A program that is ending must not wait that long: the attach
// runs on a thread of its own, and abandonOpenings() lets every waiter go at once, leaving the
// attempt to end by itself.
#pragma once

#include "db_error.h"
#include "driver_api.h"

#include <memory>

namespace vondal::db {

// Raised by an opening that was abandoned; the program is ending.
class OpeningAbandoned : public DbError {
  public:
    using DbError::DbError;
};

// Attaches through the driver; a driver error passes on as it was raised. The driver is shared
// with the attempt, which may outlive the caller once abandoned.
std::unique_ptr<driver::Attachment> attachAbandonably(const std::shared_ptr<driver::Driver> &driver,
                                                      const driver::LoginParams &params);

// From now on every opening, under way or to come, raises OpeningAbandoned. Thread-safe; not for a
// signal handler.
void abandonOpenings() noexcept;
// Whether an abandoned attempt may still be inside the client library, which must then not be
// shut down under it.
bool abandonedOpeningsPending() noexcept;

} // namespace vondal::db
