#pragma once

// The compiler's sorts whose comparison can fail (the natural order of names reports a failed
// allocation) or is paid for, in one place: an introspective quicksort, a stable merge sort that
// charges each comparison and a stable insertion sort. Each keeps its exact procedure, since
// later steps read the order it leaves equal items in.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/move_to_positions.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal {

// The sort of named items whose comparison can fail and may be paid for is one introspective
// quicksort: small ranges by insertion, larger ones partitioned around a median of three, a
// range out of depth budget by heapsort. Items that compare equal end where this exact procedure leaves them, and
// later steps (the duplicate pin walk) read that order, so the procedure is fixed step by step.

// Up to this many items the sort inserts them one by one (three or fewer by fixed compares), in
// order and keeping equal items as they stand: a range it has sorted is left as it is when
// sorted again.
inline constexpr std::size_t kInsertionSortedItems = 16;

// The depth budget for sorting n items: 2 × (⌊log2 n⌋ + 1).
inline std::uint64_t sort_depth_budget(std::uint64_t n) {
  return 128 - 2 * static_cast<std::uint64_t>(std::countl_zero(n));
}

// `compare(a, b)` gives the order of two items or the error that ends the sort.
template <class T, class Compare>
class FallibleIntrosort {
 public:
  FallibleIntrosort(std::span<T> items, Compare& compare) : items_(items), compare_(compare) {}

  DesignResult<void> sort(std::size_t lo, std::size_t hi, std::uint64_t depth) {
    while (hi - lo >= 2) {
      const std::size_t n = hi - lo;
      if (n == 2) return compare_swap(lo, lo + 1);
      if (n == 3) {
        if (auto r = compare_swap(lo, lo + 1); !r) return r;
        if (auto r = compare_swap(lo, lo + 2); !r) return r;
        return compare_swap(lo + 1, lo + 2);
      }
      if (n <= kInsertionSortedItems) return insertion(lo, hi);
      if (depth == 0) return heapsort(lo, hi);
      auto pivot = partition(lo, hi);
      if (!pivot) return platform::forward_error(pivot);
      if (auto r = sort(*pivot + 1, hi, depth - 1); !r) return r;
      hi = *pivot;
      --depth;
    }
    return {};
  }

 private:
  DesignResult<bool> less(const T& a, const T& b) {
    auto order = compare_(a, b);
    if (!order) return platform::forward_error(order);
    return *order < 0;
  }

  DesignResult<void> compare_swap(std::size_t a, std::size_t b) {
    if (a == b) return {};
    auto order = compare_(items_[a], items_[b]);
    if (!order) return platform::forward_error(order);
    if (*order > 0) std::swap(items_[a], items_[b]);
    return {};
  }

  DesignResult<void> insertion(std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo + 1; i < hi; ++i) {
      T saved = std::move(items_[i]);
      std::size_t k = i;
      while (k > lo) {
        auto smaller = less(saved, items_[k - 1]);
        if (!smaller) {
          items_[k] = std::move(saved);
          return platform::forward_error(smaller);
        }
        if (!*smaller) break;
        items_[k] = std::move(items_[k - 1]);
        --k;
      }
      items_[k] = std::move(saved);
    }
    return {};
  }

  // Heap node k (from 1) is the item at lo + k - 1.
  DesignResult<void> sift_down(std::size_t lo, std::size_t k, std::size_t m) {
    T saved = std::move(items_[lo + k - 1]);
    while (2 * k <= m) {
      std::size_t child = 2 * k;
      if (child + 1 <= m) {
        auto smaller = less(items_[lo + child - 1], items_[lo + child]);
        if (!smaller) {
          items_[lo + k - 1] = std::move(saved);
          return platform::forward_error(smaller);
        }
        if (*smaller) ++child;
      }
      auto smaller = less(saved, items_[lo + child - 1]);
      if (!smaller) {
        items_[lo + k - 1] = std::move(saved);
        return platform::forward_error(smaller);
      }
      if (!*smaller) break;
      items_[lo + k - 1] = std::move(items_[lo + child - 1]);
      k = child;
    }
    items_[lo + k - 1] = std::move(saved);
    return {};
  }

  DesignResult<void> heapsort(std::size_t lo, std::size_t hi) {
    const std::size_t n = hi - lo;
    for (std::size_t k = n / 2; k >= 1; --k) {
      if (auto r = sift_down(lo, k, n); !r) return r;
    }
    for (std::size_t m = n; m >= 2; --m) {
      std::swap(items_[lo], items_[lo + m - 1]);
      if (auto r = sift_down(lo, 1, m - 1); !r) return r;
    }
    return {};
  }

  DesignResult<std::size_t> partition(std::size_t lo, std::size_t hi) {
    const std::size_t mid = lo + (hi - lo - 1) / 2;
    if (auto r = compare_swap(lo, mid); !r) return platform::forward_error(r);
    if (auto r = compare_swap(lo, hi - 1); !r) return platform::forward_error(r);
    if (auto r = compare_swap(mid, hi - 1); !r) return platform::forward_error(r);
    const std::size_t pivot = hi - 2;
    std::swap(items_[mid], items_[pivot]);
    std::size_t i = lo;
    std::size_t j = pivot;
    while (true) {
      while (true) {
        ++i;
        auto smaller = less(items_[i], items_[pivot]);
        if (!smaller) return platform::forward_error(smaller);
        if (!*smaller) break;
      }
      while (true) {
        --j;
        auto smaller = less(items_[pivot], items_[j]);
        if (!smaller) return platform::forward_error(smaller);
        if (!*smaller) break;
      }
      if (i >= j) break;
      std::swap(items_[i], items_[j]);
    }
    std::swap(items_[i], items_[pivot]);
    return i;
  }

  std::span<T> items_;
  Compare& compare_;
};

// Sorts the whole range with the given depth budget.
template <class T, class Compare>
DesignResult<void> fallible_introsort(std::span<T> items, std::uint64_t depth, Compare& compare) {
  FallibleIntrosort<T, Compare> sorter(items, compare);
  return sorter.sort(0, items.size(), depth);
}

// The same sort for items that are dear to move (rows of several texts): their positions are
// sorted instead and each item is moved once into its place at the end. The procedure only
// ever sees the outcome of each comparison, so it compares the same items in the same order,
// charging the same and failing at the same comparison, and leaves equal items where sorting
// them in place would. Without memory for the positions the items are sorted in place. A failed
// sort leaves the items in their first order.
template <class T, class Compare>
DesignResult<void> fallible_introsort_by_position(std::span<T> items, std::uint64_t depth, Compare& compare) {
  // Most lists sorted so are a net's or a component's few rows: their positions need no
  // allocation.
  std::array<std::size_t, 32> few;
  std::vector<std::size_t> many;
  std::span<std::size_t> positions;
  if (items.size() <= few.size()) {
    positions = std::span<std::size_t>(few).first(items.size());
  } else if (platform::try_allocating([&] { many.resize(items.size()); })) {
    positions = many;
  } else {
    return fallible_introsort(items, depth, compare);
  }
  for (std::size_t k = 0; k < positions.size(); ++k) positions[k] = k;
  auto compare_at = [&](std::size_t a, std::size_t b) { return compare(items[a], items[b]); };
  if (auto sorted = fallible_introsort(positions, depth, compare_at); !sorted) return sorted;
  move_to_positions(items, positions);
  return {};
}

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

// A stable insertion sort: an item moves before the one ahead of it while `greater(ahead, item)`
// holds; the first error of `greater` ends the sort with `items` in an unspecified order.
template <class Items, class Greater>
DesignResult<void> fallible_insertion_sort(Items& items, Greater&& greater) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    for (std::size_t k = i; k > 0; --k) {
      auto follows = greater(items[k - 1], items[k]);
      if (!follows) return platform::forward_error(follows);
      if (!*follows) break;
      std::swap(items[k - 1], items[k]);
    }
  }
  return {};
}

}  // namespace norvex::design::internal
