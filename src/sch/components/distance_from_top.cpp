/*
 * Converts an entry's distance between its three stored keys and a whole part plus millionths.
 * Reading keeps the values as read beside the current ones, and writing uses that pair to leave
 * unedited fields alone. Both directions refuse a combined distance outside the signed 32-bit
 * range.
 */
#include "sch/components/distance_from_top.hpp"

#include <limits>
#include <string>

#include "core/checked_arithmetic.hpp"
#include "sch/kind_fields/kind_support.hpp"

namespace norvex::sch {
namespace {

constexpr std::int64_t kMillionths = 1000000;
constexpr std::string_view kWholeKey = "DistanceFromTop";
constexpr std::string_view kFracKey = "DistanceFromTop_Frac";
constexpr std::string_view kFrac1Key = "DistanceFromTop_Frac1";
constexpr std::string_view kBeyond32Bits = "effective managed distance exceeds the signed 32-bit range";

}  // namespace

SchResult<DistanceFromTop> read_distance_from_top(const RawFields& fields) {
  DistanceFromTop distance;
  // Keeps the low 16 bits as a signed number, so a stored 65535 reads as -1.
  distance.whole = static_cast<std::int16_t>(static_cast<std::uint16_t>(stored_i32_or_zero(fields, kWholeKey) & 0xFFFF));
  const std::int64_t frac = stored_i32_or_zero(fields, kFracKey);
  const std::int64_t frac1 = stored_i32_or_zero(fields, kFrac1Key);
  // The coarser key wins unless it is 0 or absent: 25000 there becomes 250000 millionths.
  distance.fraction = frac != 0 ? frac * 10 : frac1;
  if (!fits_i32(distance.whole * kMillionths + distance.fraction)) {
    return std::unexpected(geometry_error(kWholeKey, kBeyond32Bits));
  }
  distance.whole_as_read = distance.whole;
  distance.fraction_as_read = distance.fraction;
  distance.present = fields.contains(kWholeKey) || fields.contains(kFracKey) || fields.contains(kFrac1Key);
  return distance;
}

SchResult<void> write_distance_from_top(RawFields& fields, std::int64_t combined) {
  if (!fits_i32(combined)) return std::unexpected(geometry_error(kWholeKey, kBeyond32Bits));
  fields.set(kWholeKey, std::to_string(combined / kMillionths));
  // Division and remainder both truncate toward zero, so -1500000 is stored as -1 and -500000,
  // which add up again on reading.
  const std::int64_t rest = combined % kMillionths;
  if (rest != 0) {
    fields.set(kFrac1Key, std::to_string(rest));
    // A non-zero value left here would be preferred over the new one on the next read.
    fields.remove(kFracKey);
  } else {
    fields.remove(kFracKey);
    fields.remove(kFrac1Key);
  }
  return {};
}

SchResult<void> write_changed_distance_from_top(RawFields& fields, const DistanceFromTop& distance, bool force,
                                                std::string_view overflow_reason) {
  // Zero is handled before `force`, so a new record with no distance gets no keys.
  if (distance.whole == 0 && distance.fraction == 0) {
    if (distance.changed()) {
      fields.remove(kWholeKey);
      fields.remove(kFracKey);
      fields.remove(kFrac1Key);
    }
    return {};
  }
  if (!force && !distance.changed()) return {};
  std::int64_t scaled = 0;
  std::int64_t combined = 0;
  if (core::mul_wraps(distance.whole, kMillionths, &scaled) ||
      core::add_wraps(scaled, distance.fraction, &combined)) {
    return std::unexpected(geometry_error(kWholeKey, overflow_reason));
  }
  return write_distance_from_top(fields, combined);
}

}  // namespace norvex::sch
