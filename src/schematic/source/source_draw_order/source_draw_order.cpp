/*
 * Sorts a schedule by draw class in three steps: look up a class per entry, compute every entry's
 * final position run by run, then permute the schedule in place. Errors are returned before the
 * first swap, so a failed call leaves the schedule as it was.
 */
#include "schematic/source/source_draw_order/source_draw_order.hpp"

#include <algorithm>

#include "platform/fallible_alloc.hpp"
#include "schematic/source/native_fields/draw_order_class.hpp"

namespace norvex::schematic::source_draw_order {

namespace {

using source_document::NativeImportError;
constexpr std::string_view kLimit = "native_draw_order_allocation_limit";
constexpr std::uint64_t kMostEntries = 16777216;

}  // namespace

// `classes` must hold at least one value per schedule entry; values other than 1 and 2 are handled
// like 0.
source_document::NativeImportResult<> order_by_draw_class(std::vector<std::uint64_t>& schedule,
                                                          std::span<const std::uint8_t> classes) {
  const std::uint64_t n = schedule.size();
  // Without class 2 nothing would move, so such a schedule succeeds even above the entry cap.
  if (std::none_of(classes.begin(), classes.end(), [](std::uint8_t c) { return c == 2; })) return {};
  if (n > kMostEntries) return std::unexpected(NativeImportError::limit(kLimit));
  // target[i] is where entry i goes; the schedule itself is permuted in place along the cycles
  // of that table, so the only storage is the table (entries fit 32 bits below the cap).
  std::vector<std::uint32_t> target;
  if (!platform::try_reserve(target, n)) return std::unexpected(NativeImportError::limit(kLimit));
  target.resize(n);
  std::uint64_t p = 0;
  while (p < n) {
    if (classes[p] == 1) {
      target[p] = static_cast<std::uint32_t>(p);
      ++p;
      continue;
    }
    std::uint64_t end = p;
    std::uint64_t k = 0;
    while (end < n && classes[end] != 1) k += classes[end++] == 2 ? 1 : 0;
    // Only a run at position 0 that opens with class 2 fills from the front: {2,2,2,0} sends its
    // class 2 entries to 0, 2, 1. In {1,0,2,2,2} the run has p = 1 and k = 3, and they go to 3, 1,
    // 2.
    const bool front_first = p == 0 && classes[p] == 2;
    std::uint64_t zero = 0;
    std::uint64_t m = 0;
    for (std::uint64_t i = p; i < end; ++i) {
      std::uint64_t to = 0;
      if (classes[i] == 2) {
        const std::uint64_t h = m / 2;
        const bool even = m % 2 == 0;
        to = p + (front_first == even ? h : k - 1 - h);
        ++m;
      } else {
        // The rest keep their order behind the k class 2 places, so no two entries share a target;
        // the swap loop needs that to end.
        to = p + k + zero++;
      }
      target[i] = static_cast<std::uint32_t>(to);
    }
    p = end;
  }
  // Each swap puts one entry at its final place, so the walk is linear.
  for (std::uint64_t i = 0; i < n; ++i) {
    while (target[i] != i) {
      const std::uint32_t j = target[i];
      // Both arrays swap together so that target[i] keeps describing the entry now at i.
      std::swap(schedule[i], schedule[j]);
      std::swap(target[i], target[j]);
    }
  }
  return {};
}

source_document::NativeImportResult<> apply_native_draw_order(std::vector<std::uint64_t>& schedule,
                                                              std::span<const sch::SchRecord* const> records) {
  std::vector<std::uint8_t> classes;
  if (!platform::try_reserve(classes, schedule.size())) return std::unexpected(NativeImportError::limit(kLimit));
  for (const std::uint64_t slot : schedule) {
    const sch::SchRecord* record = slot < records.size() ? records[slot] : nullptr;
    // A slot without a record counts as class 0: it stays in its run and does not bound it.
    classes.push_back(record == nullptr ? 0
                                        : static_cast<std::uint8_t>(draw_order_class(std::span(record, 1), 0)));
  }
  return order_by_draw_class(schedule, classes);
}

}  // namespace norvex::schematic::source_draw_order
