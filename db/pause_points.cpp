/*
 * Keeps one process-wide set of hooks and calls them around a statement, skipping any hook left
 * empty; an atomic flag is checked first, so while nothing is set the stored hooks are not
 * touched.
 */
#include "pause_points.h"

#include <atomic>
#include <memory>

namespace vondal::db {
namespace {

// Read on every statement: one atomic load when no test has set them.
std::atomic<bool> anySet{false};
std::unique_ptr<PausePoints> &points()
{
    static std::unique_ptr<PausePoints> set;
    return set;
}

} // namespace

void setPausePoints(PausePoints given)
{
    points() = std::make_unique<PausePoints>(std::move(given));
    anySet.store(true);
}

void clearPausePoints()
{
    // The flag falls before the set goes, the reverse of setting it, so a raised flag means there
    // is a set to call through.
    anySet.store(false);
    points().reset();
}

void pauseBeforeStatement(const QString &connection, const QByteArray &sql)
{
    if (anySet.load() && points()->beforeStatement)
        points()->beforeStatement(connection, sql);
}

void pauseAfterStatement(const QString &connection, const QByteArray &sql, bool failed)
{
    if (anySet.load() && points()->afterStatement)
        points()->afterStatement(connection, sql, failed);
}

} // namespace vondal::db
