#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "design/design_error.hpp"
#include "design/local_scalar/context.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::local_scalar::compiler_parts {

// A stable bottom-up merge sort of `items` (runs of 1, 2, 4, ... merged in place of a scratch
// list of the same length) whose every comparison is one naming test, charged before it is
// made. The right run's element is taken only when the left one compares greater; a run used up
// leaves the rest of the other copied without comparisons. `compare` gives an ordering or a
// DesignError; the first error ends the sort with `items` in an unspecified order.
template <class T, class Compare>
DesignResult<void> charged_merge_sort(std::vector<T>& items, std::vector<T>& scratch, RunningCount& tests,
                                      Compare&& compare) {
  const std::uint64_t n = items.size();
  scratch.resize(n);
  for (std::uint64_t width = 1; width < n; width *= 2) {
    for (std::uint64_t low = 0; low < n; low += 2 * width) {
      const std::uint64_t middle = std::min(low + width, n);
      const std::uint64_t high = std::min(low + 2 * width, n);
      std::uint64_t left = low;
      std::uint64_t right = middle;
      std::uint64_t out = low;
      while (left < middle && right < high) {
        if (auto charged = tests.charge(); !charged) return charged;
        auto compared = compare(items[left], items[right]);
        if (!compared) return platform::forward_error(compared);
        scratch[out++] = *compared > 0 ? items[right++] : items[left++];
      }
      while (left < middle) scratch[out++] = items[left++];
      while (right < high) scratch[out++] = items[right++];
    }
    items.swap(scratch);
  }
  return {};
}

template <class T, class Compare>
DesignResult<void> charged_merge_sort(std::vector<T>& items, std::vector<T>& scratch, LocalScalarContext& context,
                                      Compare&& compare) {
  return charged_merge_sort(items, scratch, context.name_resolution_candidate_tests, std::forward<Compare>(compare));
}

}  // namespace norvex::design::local_scalar::compiler_parts
