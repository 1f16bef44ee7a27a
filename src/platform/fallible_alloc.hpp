#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace norvex::platform {

// The program's one checked allocation. Every allocation whose size comes from the input asks
// for its memory through these before it grows: a refusal is reported as false instead of an
// exception, and the caller turns it into its own error value (the design stages into
// AllocationFailed through budget.hpp). No other code catches a failed allocation; one that no
// check foresaw ends the program at its top, through run_reporting_out_of_memory.

// Reserves room for `count` elements.
template <class Container>
bool try_reserve(Container& container, std::uint64_t count) noexcept {
  if (count > container.max_size()) return false;
  try {
    container.reserve(static_cast<typename Container::size_type>(count));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Grows a container by one element.
template <class Container, class... Args>
bool try_emplace_back(Container& container, Args&&... args) noexcept {
  try {
    container.emplace_back(std::forward<Args>(args)...);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Runs one step that grows containers by what the input asks for: false when its memory is
// refused. For a step that is more than one reservation or one element (an insert into an
// index, the copy of a row); any other exception of the step passes through.
template <class Step>
bool try_allocating(Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace norvex::platform
