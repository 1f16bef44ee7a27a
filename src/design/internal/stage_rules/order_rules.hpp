#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "design/model.hpp"

namespace norvex::design::internal::stage_rules {

// Orderings that fix the order of published rows in more than one product. Every comparison
// here is of bytes (a proper prefix first) unless it says otherwise, and every sort that uses
// one is stable.

// The name of a pin's stored electrical type: 0 "INPUT", 1 "IO", 2 "OUTPUT", 3
// "OPEN_COLLECTOR", 4 "PASSIVE", 5 "TRISTATE", 6 "OPEN_EMITTER", 7 "POWER", any other
// "UNKNOWN". Pins are ordered by these names' bytes, not by the stored values.
std::string_view electrical_type_name(std::int64_t stored_value);

// Terminals of a net in the design b0 product: designator, pin, pin name, then the name of the
// electrical type.
bool design_b0_terminal_less(const compiled_design::NetlistTerminal& a, const compiled_design::NetlistTerminal& b);

// The key of a text looked up in three index maps in turn: (0, value) when the first holds it,
// (1, value) when only the second does, (2, value) when only the third does, and (2, the
// largest value) when none does. Keys order by tier, then value.
using TieredIndexKey = std::pair<std::uint8_t, std::uint64_t>;
template <class First, class Second, class Third>
TieredIndexKey tiered_index_key(std::string_view text, const First& first, const Second& second, const Third& third) {
  if (const auto it = first.find(text); it != first.end()) return {0, it->second};
  if (const auto it = second.find(text); it != second.end()) return {1, it->second};
  if (const auto it = third.find(text); it != third.end()) return {2, it->second};
  return {2, std::numeric_limits<std::uint64_t>::max()};
}

// The order of named-item buckets: the bucket's order record (eight signed numbers compared in
// turn; a bucket without a record sorts after every recorded one), then the name.
using BucketOrderRecord = std::array<std::int64_t, 8>;
inline constexpr BucketOrderRecord kUnrecordedBucket = {
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
template <class Records>
bool named_item_bucket_less(std::string_view a, std::string_view b, const Records& records) {
  const auto record = [&](std::string_view name) {
    const auto it = records.find(name);
    return it == records.end() ? kUnrecordedBucket : BucketOrderRecord(it->second);
  };
  const auto order = record(a) <=> record(b);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace norvex::design::internal::stage_rules
