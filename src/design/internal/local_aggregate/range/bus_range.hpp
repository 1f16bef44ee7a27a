#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/errors.hpp"

namespace norvex::design::internal::local_aggregate {

inline constexpr std::string_view kLocalAggregatePhase = "local_aggregate";

// A bus range expression such as D[0..7]: a name that stands for a run of numbered scalar
// members (D0 to D7), ascending or descending as written.
struct BusRange {
  std::string_view prefix;  // the text before the first "[", as written (a view into the name)
  std::uint32_t first = 0;
  std::uint32_t last = 0;

  // |first − last| + 1.
  std::uint64_t member_count() const {
    return (first <= last ? std::uint64_t{last} - first : std::uint64_t{first} - last) + 1;
  }
  // The number of member k (0 ≤ k < member_count()), in the range's own order.
  std::uint32_t member(std::uint64_t k) const {
    return static_cast<std::uint32_t>(first <= last ? first + k : first - k);
  }
  // The byte length of the name of member k: the prefix and the number's decimal digits.
  std::uint64_t member_name_length(std::uint64_t k) const;
  // Appends the name of member k: the prefix immediately followed by its number.
  void append_member_name(std::string& out, std::uint64_t k) const;
};

// Reads a name as a bus range expression: the text between the first "[" and the first "]"
// after it, split at its first "..", each bound trimmed of white space and written as a
// non-negative signed 32-bit decimal number. Whatever follows the "]" is not looked at. A name
// that is not such an expression is no range (not an error); a range of more than `limit`
// members gives LimitExceeded {phase, "bus_members_per_expression", the member count, limit}.
DesignResult<std::optional<BusRange>> parse_bus_range(std::string_view name, std::uint64_t limit,
                                                      std::string_view phase);

// Whether `name` is a member name of the range: the prefix byte for byte, then decimal digits
// only (leading zeros allowed) of a number between the two bounds.
bool parse_prefixed_index(const BusRange& range, std::string_view name);

}  // namespace norvex::design::internal::local_aggregate
