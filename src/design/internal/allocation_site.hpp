#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>

#include "core/checked_reserve.hpp"
#include "design/errors.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal {

// What a step was allocating when memory ran out: the resource it reports and the count it
// asked for. A step marks the site before each allocation that grows with its input.
struct AllocationSite {
  std::string_view resource;
  std::uint64_t requested = 0;

  void mark(std::string_view what, std::uint64_t count) {
    resource = what;
    requested = count;
  }
};

// Runs `body()`, a step that returns its own result and grows what its input asks for, and turns
// a failed allocation inside it into the error `refused()` makes. For a step that ends early
// with errors of its own, so that it cannot be one call of platform::try_allocating.
template <class Body, class Refused>
auto allocating_step(Body&& body, Refused&& refused) -> decltype(body()) {
  std::optional<decltype(body())> result;
  if (!platform::try_allocating([&] { result.emplace(std::forward<Body>(body)()); })) {
    return std::unexpected(std::forward<Refused>(refused)());
  }
  return std::move(*result);
}

// Room for `count` elements, or AllocationFailed {phase, resource, count} held in `Wrap`: the
// variant of a caller's error type that carries a design error (the compile command's
// preparation and realization report their own refusals so, as they report their steps').
template <class Wrap, class Container>
std::expected<void, Wrap> reserve_items_as(Container& container, std::uint64_t count, std::string_view phase,
                                           std::string_view resource) {
  return core::reserve_or(container, count, [&] { return Wrap{allocation_failed(phase, resource, count)}; });
}

// Runs `body(site)` and turns a failed allocation inside it into AllocationFailed with the
// phase and the site last marked, so that running out of memory on a large input is an
// ordinary error of the step rather than the end of the program.
template <class Body>
auto with_allocation_site(std::string_view phase, Body&& body) -> decltype(body(std::declval<AllocationSite&>())) {
  AllocationSite site;
  return allocating_step([&] { return std::forward<Body>(body)(site); },
                         [&] { return allocation_failed(phase, site.resource, site.requested); });
}

}  // namespace norvex::design::internal
