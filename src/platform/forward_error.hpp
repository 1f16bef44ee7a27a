#pragma once

#include <expected>
#include <utility>

namespace norvex::platform {

// The one way a step hands on the error of a step it called: the failed result's error, moved
// into an unexpected value that converts to the caller's result of any value type. The result
// is left holding a moved-from error, so it is called only where the result is not read again.
template <class Result>
auto forward_error(Result& result) {
  return std::unexpected(std::move(result.error()));
}

}  // namespace norvex::platform
