// A query's rows as the database sent them, with the converter that reads their text.
#pragma once

#include "driver_api.h"
#include "text_codec.h"

#include <vector>

namespace vondal::db {

struct QueryResult {
    std::vector<driver::Row> rows;
    TextCodec codec;
};

} // namespace vondal::db
