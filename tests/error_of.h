// The text of the access layer's error that an action raises, or empty when it raises none.
#pragma once

#include "db/db_error.h"

#include <QString>

#include <functional>

namespace vondal::testing {

inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::DbError &error) {
        return error.message();
    }
    return QString();
}

} // namespace vondal::testing
