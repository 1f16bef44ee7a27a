/*
 * Reads the origin of a component from its record text and recognises the words for its two sides.
 * Both coordinates take the same path from raw bytes through unit stripping and parsing to checked
 * internal units, and the first failure ends the read.
 */
#include "pcb/extraction/component_placement.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

bool is_unit_letter(char c) { return c == 'm' || c == 'i' || c == 'l'; }

PcbResult<std::int32_t> placement_coordinate(std::string_view record_text, std::string_view key) {
  PropertyPairIter iter(record_text, PropertyTrim::Raw);
  const std::optional<std::string_view> raw = find_property_bytes(iter, key);
  // A missing key takes the normal path as 0mil. The decoded text is kept in a local because
  // number is a view into it.
  const std::string text = raw ? core::decode_windows_1252(*raw) : std::string("0mil");
  std::string_view number = text;
  while (!number.empty() && is_unit_letter(number.front())) number.remove_prefix(1);
  while (!number.empty() && is_unit_letter(number.back())) number.remove_suffix(1);
  const std::optional<double> mils = parse_board_region_float(number);
  if (!mils) return std::unexpected(footprint_extraction_error("placement", "invalid component placement token"));
  const double units = *mils * 10000.0;
  // Truncation drops the fraction on both sides of zero: 12.34567 mils are 123456.7 units and give
  // 123456, while -0.00015 gives -1.
  const double whole = std::trunc(units);
  // Must come before the cast, since converting a double outside the target range is undefined.
  if (!std::isfinite(units) || whole < -2147483648.0 || whole > 2147483647.0) {
    return std::unexpected(footprint_extraction_error(
        "placement", "wide component placement requires the native transform origin extension"));
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace

PcbResult<std::pair<std::int32_t, std::int32_t>> read_component_placement(std::string_view record_text) {
  auto x = placement_coordinate(record_text, "X");
  if (!x) return platform::forward_error(x);
  auto y = placement_coordinate(record_text, "Y");
  if (!y) return platform::forward_error(y);
  return std::pair(*x, *y);
}

bool is_bottom_layer_value(std::string_view value) { return core::ascii_equal_ignore_case(value, "bottom"); }

bool is_top_layer_value(std::string_view value) { return core::ascii_equal_ignore_case(value, "top"); }

}  // namespace norvex::pcb::extraction
