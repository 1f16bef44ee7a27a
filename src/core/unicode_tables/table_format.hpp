#pragma once

// The shapes of the generated character tables and their lookups; only the table sources and
// their lookups include this.

#include <cstdint>
#include <span>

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

char32_t simple_mapping(std::span<const DeltaRun> runs, char32_t c);
FullCaseMapping full_mapping(std::span<const DeltaRun> runs, std::span<const LongMapping> long_mappings, char32_t c);
// ranges: (first code point << 8) | category, sorted.
GeneralCategory category_of(std::span<const std::uint32_t> ranges, char32_t c);
// zeros: the sorted first code points of the runs of ten decimal digits.
int digit_value_of(std::span<const char32_t> zeros, char32_t c);

}  // namespace norvex::core::unicode_tables
