#pragma once

// The one way a reservation asks for memory. A size that comes from the input is reserved
// through the program's checked allocation, a refusal becoming the caller's own error value
// rather than an exception: each component names its refusal in its own error type (the
// compile's AllocationFailed, a reader's LimitExceeded); the error is made only when memory is
// refused. Every other reservation says, through reserve_bounded, that it needs no such check.

#include <cstddef>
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

// Room for `count` elements where no refusal is the caller's to report: the count is a
// constant, a count a limit has already held, or the length of something the run already holds
// (so it asks at most a small multiple of memory already given), or the caller makes a value
// that cannot fail. A refusal here is one no check foresaw: it ends the run at its top, through
// run_reporting_out_of_memory.
template <class Container>
void reserve_bounded(Container& container, std::uint64_t count) {
  container.reserve(static_cast<std::size_t>(count));
}

}  // namespace norvex::core
