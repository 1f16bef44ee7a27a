#pragma once

// The one way a reservation asks for memory: through the program's checked allocation, a
// refusal becoming the caller's own error value rather than an exception. Each component
// names its refusal in its own error type (the compile's AllocationFailed, a reader's
// LimitExceeded); the error is made only when memory is refused.

#include <cstdint>
#include <expected>
#include <type_traits>
#include <utility>

#include "platform/fallible_alloc.hpp"

namespace norvex::core {

// Room for `count` elements, or the error `refused()` makes.
template <class Container, class Refused>
auto reserve_or(Container& container, std::uint64_t count, Refused&& refused)
    -> std::expected<void, std::invoke_result_t<Refused>> {
  if (platform::try_reserve(container, count)) return {};
  return std::unexpected(std::forward<Refused>(refused)());
}

}  // namespace norvex::core
