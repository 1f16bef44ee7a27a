/*
 * Reads and edits the property text of records, and converts the indices, kind names and angles
 * found with it. The functions share no state. The list functions work on owned copies of the
 * pairs, while the lookup walks the text itself and returns a view, so each suits either editing
 * or a single read.
 */
#include "pcb/extraction/record_properties.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"

namespace norvex::pcb::extraction {

namespace {

double non_negative_remainder(double angle) {
  // fmod keeps the sign of its dividend, so -90 stays -90 until the next line makes it 270. A tiny
  // negative remainder can round to exactly 360 there, which normalize_degrees folds back to zero.
  double r = std::fmod(angle, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

}  // namespace

std::optional<std::uint64_t> parse_primitive_index(std::string_view value) {
  const auto number = parse_lenient_float(core::decode_windows_1252(value));
  // NaN compares false with both bounds below, so without this check it would reach the integer
  // cast.
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const double whole = std::trunc(*number);
  // Every i64 at or above 2^63 is out of range; -0.5 truncates to -0 and is accepted.
  if (whole < 0 || whole >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::uint64_t>(whole);
}

PropertyPairs record_property_list(std::string_view text) {
  core::RecordFields list(kRecordPropertyListRules);
  core::RecordPairWalker walker(text, kRecordPropertyListWalk);
  while (const auto field = walker.next()) list.add(std::string(field->key), std::string(field->value));
  return list.take();
}

void set_record_property(PropertyPairs& list, std::string_view key, std::string_view value) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // The comparison is exact, unlike the lookup's: setting "layer" where only "LAYER" exists
    // appends a second pair.
    if (it->first == key) {
      it->second.assign(value);
      return;
    }
  }
  list.emplace_back(std::string(key), std::string(value));
}

std::optional<std::string_view> find_record_property(std::string_view text, std::string_view key) {
  core::RecordPairWalker walker(text, kRecordPropertyWalk);
  return core::find_pair_value(walker, key);
}

std::optional<std::uint8_t> primitive_kind_from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, PrimitiveKind>, 8> kKinds{{
      {"Arc", PrimitiveKind::Arc},
      {"Pad", PrimitiveKind::Pad},
      {"Via", PrimitiveKind::Via},
      {"Track", PrimitiveKind::Track},
      {"Text", PrimitiveKind::Text},
      {"Fill", PrimitiveKind::Fill},
      {"Region", PrimitiveKind::Region},
      {"ComponentBody", PrimitiveKind::ComponentBody},
  }};
  const std::string_view trimmed = trim_ascii_space(name);
  for (const auto& [kind_name, kind] : kKinds) {
    if (core::ascii_equal_ignore_case(trimmed, kind_name)) return primitive_object_id(kind);
  }
  return std::nullopt;
}

double normalize_degrees(double angle, bool full_turn) {
  double r = non_negative_remainder(angle);
  const double n = std::nearbyint(r);
  // A remainder is at most 360, so the absolute bound of 1e-6 decides: 359.9999999 is 1e-7 away
  // from 360, snaps to it and wraps to 0.
  if (std::fabs(r - n) <= std::max(std::max(std::fabs(r), std::fabs(n)) * 1e-9, 1e-6)) {
    r = non_negative_remainder(std::fmod(n, 360.0));
  }
  if (std::fabs(r) <= std::max(std::fabs(r) * 1e-9, 1e-6)) return full_turn ? 360.0 : 0.0;
  return r;
}

}  // namespace norvex::pcb::extraction
