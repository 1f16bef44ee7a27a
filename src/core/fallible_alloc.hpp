#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "core/fallible_reserve.hpp"

namespace norvex::core {

// Growth of a container by one element that reports a failed allocation as false instead of
// an exception, so that readers can turn running out of memory into an ordinary error value
// (try_reserve does the same for a reservation).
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

}  // namespace norvex::core
