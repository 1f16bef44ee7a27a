#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

namespace norvex::core {

// Reserves room for `count` elements and reports a failed allocation as false instead of an
// exception, so that a count taken from a file becomes an ordinary error of its reader.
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

}  // namespace norvex::core
