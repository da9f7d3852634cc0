// Ends a handler after it has shown its own warning; the window swallows it without a word.
#pragma once

#include <exception>

namespace vondal::rename {

class SilentAbort : public std::exception {
  public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace vondal::rename
