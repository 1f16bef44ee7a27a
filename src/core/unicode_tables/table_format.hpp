#pragma once

// The shapes of the generated character tables and their lookups; only the table sources and
// their lookups include this.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/unicode_tables/unicode_tables.hpp"

namespace norvex::core::unicode_tables {

// first, first + stride, ... up to last map to themselves plus delta; runs do not overlap and
// are sorted by first.
struct DeltaRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

// A character whose full mapping is two or three characters (unused places hold 0).
struct LongMapping {
  char32_t code;
  char32_t chars[3];
};

// The entries of a sorted table that may hold a code point, found through the code point's
// page of 256 code points, so that a lookup searches the few entries of one page instead of the
// whole table.
class PageIndex {
 public:
  // `last_of(i)`: the last code point entry i covers; entries are sorted and do not overlap.
  template <class LastOf>
  PageIndex(std::size_t count, LastOf last_of) : count_(count) {
    if (count == 0) return;
    const std::size_t pages = (static_cast<std::size_t>(last_of(count - 1)) >> 8) + 1;
    first_entry_.reserve(pages);
    std::size_t entry = 0;
    for (std::size_t page = 0; page < pages; ++page) {
      while (last_of(entry) < (page << 8)) ++entry;
      first_entry_.push_back(static_cast<std::uint32_t>(entry));
    }
  }

  // The range [begin, end) of entries that may cover c.
  std::pair<std::size_t, std::size_t> candidates(char32_t c) const {
    const std::size_t page = c >> 8;
    if (page >= first_entry_.size()) return {count_, count_};
    const std::size_t end = page + 1 < first_entry_.size() ? first_entry_[page + 1] + 1 : count_;
    return {first_entry_[page], end < count_ ? end : count_};
  }

 private:
  std::vector<std::uint32_t> first_entry_;
  std::size_t count_;
};

class SimpleMappingTable {
 public:
  explicit SimpleMappingTable(std::span<const DeltaRun> runs);
  char32_t map(char32_t c) const;

 private:
  std::span<const DeltaRun> runs_;
  PageIndex index_;
};

class FullMappingTable {
 public:
  FullMappingTable(std::span<const DeltaRun> runs, std::span<const LongMapping> long_mappings);
  FullCaseMapping map(char32_t c) const;

 private:
  SimpleMappingTable single_;
  std::span<const LongMapping> long_;
  PageIndex long_index_;
};

// ranges: (first code point << 8) | value, sorted; the first starts at 0 and the last runs to
// the end of the code space. A code point beyond U+10FFFF has the value of the last range.
class PackedRangeTable {
 public:
  explicit PackedRangeTable(std::span<const std::uint32_t> ranges);
  std::uint8_t value_of(char32_t c) const;

 private:
  std::span<const std::uint32_t> ranges_;
  PageIndex index_;
};

// Whether c lies in one of the sorted, disjoint ranges (a bisection).
bool in_sorted_ranges(std::span<const CodePointRange> ranges, char32_t c);

// zeros: the sorted first code points of the runs of ten decimal digits.
int digit_value_of(std::span<const char32_t> zeros, char32_t c);

}  // namespace norvex::core::unicode_tables
