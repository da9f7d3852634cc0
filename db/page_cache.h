// The page cache to ask for when the embedded engine opens a database. A rename reads and
// rewrites every table that holds a code; when the whole database fits in the cache, the engine
// reads each page once and writes it once, at commit, instead of writing pages out (and their
// back versions) and reading them back while the run goes; with forced writes on, each of those
// writes waits for the disk, and with forced writes off they still cost the engine its careful
// write order (bench/run: 0.43 s against 1.04 s for 200 tables of 5,000 rows). Bounded, so a
// large database cannot take the machine's memory.
#pragma once

#include "driver_api.h"

#include <QByteArray>

namespace vondal::db {

constexpr qint64 kPageCacheLimitBytes = 512LL * 1024 * 1024;

// Pages for a database given as a local path: enough for the whole file, within the limit,
// never below the engine's usual 2048. 0 (the engine's own setting) for a database on a server,
// whose cache the server configures, or for a file that is not a Firebird database.
unsigned pageCacheFor(const QByteArray &database);
// Asks the embedded engine for that cache in the login's engine settings.
void applyPageCache(driver::LoginParams &login);

} // namespace vondal::db
