/*
 * Answers character lookups by binary search over sorted tables held as spans, so the table data
 * must outlive the objects. The mapping and packed-range classes first ask their PageIndex for the
 * few entries that can cover a code point and search only those; the free functions search their
 * whole span. FullMappingTable tries its single-character runs before its long mappings.
 */
#include <algorithm>

#include "core/unicode_tables/table_format.hpp"

namespace norvex::core::unicode_tables {

SimpleMappingTable::SimpleMappingTable(std::span<const DeltaRun> runs)
    : runs_(runs), index_(runs.size(), [runs](std::size_t i) { return runs[i].last; }) {}

char32_t SimpleMappingTable::map(char32_t c) const {
  const auto [begin, end] = index_.candidates(c);
  const auto first = runs_.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = runs_.begin() + static_cast<std::ptrdiff_t>(end);
  const auto it = std::upper_bound(first, last, c, [](char32_t code, const DeltaRun& run) { return code < run.first; });
  if (it == first) return c;
  const DeltaRun& run = *(it - 1);
  // The nearest run starting at or before c may still end short of it or step over it: in a run
  // from 0x100 with stride 2, 0x101 leaves remainder 1 and stays unchanged.
  if (c > run.last || (c - run.first) % run.stride != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

FullMappingTable::FullMappingTable(std::span<const DeltaRun> runs, std::span<const LongMapping> long_mappings)
    : single_(runs),
      long_(long_mappings),
      long_index_(long_mappings.size(), [long_mappings](std::size_t i) { return long_mappings[i].code; }) {}

FullCaseMapping FullMappingTable::map(char32_t c) const {
  // A character with a longer mapping is never in a run, so a changed result is the answer.
  const char32_t single = single_.map(c);
  if (single != c) return FullCaseMapping{{single, 0, 0}, 1};
  const auto [begin, end] = long_index_.candidates(c);
  for (std::size_t i = begin; i < end; ++i) {
    if (long_[i].code != c) continue;
    // Length starts at 3 and drops trailing zeros, so {0x73, 0x73, 0} ends with 2; the first place
    // must be nonzero for the loop to stop.
    FullCaseMapping out{{long_[i].chars[0], long_[i].chars[1], long_[i].chars[2]}, 3};
    while (out.chars[out.length - 1] == 0) --out.length;
    return out;
  }
  return FullCaseMapping{{c, 0, 0}, 1};
}

PackedRangeTable::PackedRangeTable(std::span<const std::uint32_t> ranges)
    : ranges_(ranges), index_(ranges.size(), [ranges](std::size_t i) -> char32_t {
        return i + 1 < ranges.size() ? (ranges[i + 1] >> 8) - 1 : char32_t{0x10FFFF};
      }) {}

std::uint8_t PackedRangeTable::value_of(char32_t c) const {
  if (c > 0x10FFFF) return ranges_.back() & 0xFF;
  const auto [begin, end] = index_.candidates(c);
  // The low byte 0xFF puts the key at or above an entry starting exactly at c, whatever its value:
  // for c = 0x41, 0x41FF passes 0x4109, so that entry is chosen.
  const std::uint32_t key = (static_cast<std::uint32_t>(c) << 8) | 0xFF;
  const auto it = std::upper_bound(ranges_.begin() + static_cast<std::ptrdiff_t>(begin),
                                   ranges_.begin() + static_cast<std::ptrdiff_t>(end), key);
  return *(it - 1) & 0xFF;
}

bool is_letter_16_0(char32_t c) {
  // Relies on the five letter categories being the enum's first values.
  return general_category_16_0(c) <= GeneralCategory::OtherLetter;
}

int digit_value_of(std::span<const char32_t> zeros, char32_t c) {
  const auto it = std::upper_bound(zeros.begin(), zeros.end(), c);
  if (it == zeros.begin()) return -1;
  // Cannot wrap, since the chosen zero is at most c: 0x0663 - 0x0660 gives 3, while 0x066A gives
  // 10 and so -1.
  const char32_t distance = c - *(it - 1);
  return distance < 10 ? static_cast<int>(distance) : -1;
}

bool in_sorted_ranges(std::span<const CodePointRange> ranges, char32_t c) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                   [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return it != ranges.begin() && c <= (it - 1)->last;
}

bool is_number_text_white_space(char32_t c) {
  if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace norvex::core::unicode_tables
