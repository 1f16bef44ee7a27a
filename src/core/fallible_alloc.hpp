#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>

namespace norvex::core {

// Growth of a container that reports a failed allocation as false instead of throwing, so that
// readers can turn running out of memory into an ordinary error value.

template <class Container>
bool try_reserve(Container& container, std::size_t count) noexcept {
  try {
    container.reserve(count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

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
