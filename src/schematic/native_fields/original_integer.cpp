/*
 * Reads coordinates from the raw text fields of a record: a whole part and a "_Frac" part go
 * through the same integer parser and are then joined into one native coordinate. A spelling that
 * is not a plain decimal integer is refused with the record's slot, while an absent field counts
 * as zero.
 */
#include "schematic/native_fields/original_integer.hpp"

#include <string>

#include "schematic/native_shape_frame/native_coordinates.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

// Accepts one optional sign and then digits only, so an empty text, "+" or " 5" is refused.
SourceRenderResult<std::int32_t> parse_original_integer(std::uint64_t slot, std::optional<std::string_view> text) {
  if (!text) return 0;
  const auto unqualified = [slot] {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kUnqualifiedOriginalSpelling}});
  };
  std::string_view digits = *text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return unqualified();
  // The magnitude stops growing once it is past the 32-bit range, so fifty digits cannot overflow.
  constexpr std::int64_t kPastRange = 2147483649LL;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return unqualified();
    if (magnitude < kPastRange) magnitude = magnitude * 10 + (c - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Out of range gives 0, not an error: "2147483648" reads as 0, "-2147483648" as itself.
  if (value < -2147483648LL || value > 2147483647LL) return 0;
  return static_cast<std::int32_t>(value);
}

SourceRenderResult<std::int32_t> read_original_coordinate(std::uint64_t slot, const sch::RawFields& fields,
                                                          std::string_view key) {
  auto whole = parse_original_integer(slot, fields.get(key));
  if (!whole) return platform::forward_error(whole);
  std::string fraction_key(key);
  fraction_key += "_Frac";
  auto fraction = parse_original_integer(slot, fields.get(fraction_key));
  if (!fraction) return platform::forward_error(fraction);
  // Keeps the low 16 bits as a signed number: 40000 becomes -25536.
  const auto whole16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*whole)));
  return native_coordinate(whole16, *fraction);
}

}  // namespace norvex::schematic
