#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/fields/coordinates.hpp"
#include "sch/fields/field_access.hpp"
#include "sch/raw_fields.hpp"
#include "sch/record_common.hpp"
#include "sch/tracked_field.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The custom placement of a pin's name or designator text.
struct PinTextPlacement {
  std::optional<std::int64_t> font_id;
  std::optional<std::int64_t> vertical_margin;
  std::optional<std::int64_t> vertical_margin_frac;
  double margin_mils = 0.0;
  std::int64_t custom_color = 0;  // 0: none; held wide so an edit beyond 32 bits is refused
  std::uint8_t font_mode = 0;  // 1: the text has its own font and colour
  std::uint8_t position_mode = 0;  // 1: the text has a custom position
  bool margin_set = false;
  std::uint8_t rotation_anchor = 0;
  std::uint8_t rotation = 0;  // quarter turns
};

// Equal as the writers compare placements: a margin that is not a number never equals.
bool same_placement(const PinTextPlacement& a, const PinTextPlacement& b);

// What a pin read from a compact binary record keeps of it: the six strings exactly as
// stored, and which of them the PinWideText stream replaced.
struct BinaryPinOrigin {
  std::array<std::string, 6> raw_strings;
  std::uint8_t wide_text_mask = 0;
};

// Tracked values of the pin's compound fields, in the manner of the record core's tracked
// fields: the current value, the value as read, and whether the record held the key(s).
struct TrackedCoord {
  SchCoord value;
  SchCoord value_as_read;
  bool present = false;
};
struct TrackedPoint {
  SchPoint value;
  SchPoint value_as_read;
  bool present = false;
};
struct TrackedFloat {
  double value = 0.0;
  double value_as_read = 0.0;
  bool present = false;
};
struct TrackedTextList {
  std::vector<std::string> value;
  std::vector<std::string> value_as_read;
  bool present = false;
};
inline bool changed(const TrackedCoord& f) { return !(f.value == f.value_as_read); }
inline bool changed(const TrackedPoint& f) { return !(f.value == f.value_as_read); }
inline bool changed(const TrackedFloat& f) { return f.value != f.value_as_read; }
inline bool changed(const TrackedTextList& f) { return f.value != f.value_as_read; }

// A pin (RECORD 2): one electrical connection point of a symbol.
struct Pin {
  RecordCommon common;
  PinTextPlacement name_placement;
  PinTextPlacement name_placement_as_read;
  PinTextPlacement designator_placement;
  PinTextPlacement designator_placement_as_read;
  TrackedInteger orientation;  // 0 +x, 1 +y, 2 -x, 3 -y
  TrackedBool is_hidden;
  TrackedBool show_name;
  TrackedBool show_designator;
  TrackedBool is_not_accessible;
  TrackedBool conglomerate_locked;
  TrackedBool owner_index_for_save_additional_list;
  bool conglomerate_touched = false;
  TrackedInteger symbol_line_width;
  TrackedInteger electrical;
  TrackedInteger formal_type;
  TrackedInteger symbol_inner;
  TrackedInteger symbol_outer;
  TrackedInteger symbol_inner_edge;
  TrackedInteger symbol_outer_edge;
  TrackedText unique_id_as_read;
  TrackedText designator;
  TrackedText name;
  TrackedText description;
  TrackedText swap_id_pin;
  TrackedText swap_id_part;
  TrackedText default_value;
  TrackedText swap_id_pair;
  TrackedTextList selected_functions;
  TrackedTextList defined_functions;
  TrackedText symbolic_name;
  // Only pins read from compact binary records have one.
  OutOfLine<BinaryPinOrigin> binary_origin;
  TrackedInteger color;
  TrackedInteger package_length;  // whole × 100000 + fraction
  TrackedFloat propagation_delay;
  TrackedCoord pin_length;
  TrackedPoint location;
  bool from_record = false;
  bool from_binary_record = false;
  TrackedBool hide_name_as_function;
  TrackedBool show_symbolic_name_as_function;
};

// Text pin records.
SchResult<Pin> parse_text_pin(RawFields fields);
SchResult<RawFields> write_text_pin(const Pin& pin);
// The far end of the pin line, fractions normalised to 0..99999.
SchPoint pin_connection_point(const Pin& pin);

// Compact binary pin records (the payload after the frame word, starting with RECORD).
SchResult<Pin> decode_binary_pin(std::string_view payload);
SchResult<std::string> encode_binary_pin(const Pin& pin);

// A new pin with the authoring defaults; draws one identity from `state`.
Pin new_authored_pin(std::uint64_t& state);
TrackedText new_pin_text_field(std::string text);

// Small readers the pin readers share.
SchError pin_value_error(std::string_view key, std::string_view reason);
inline constexpr std::string_view kPinFit16 = "value must fit a signed 16-bit field";
inline constexpr std::string_view kPinFit32 = "value must fit a signed 32-bit field";
constexpr bool pin_value_fits(std::int64_t value, std::int64_t min, std::int64_t max) {
  return value >= min && value <= max;
}
SchResult<std::vector<std::string>> read_numbered_list(const RawFields& fields, std::string_view count_key,
                                                       std::string_view item_prefix);

// The pin flags packed into PinConglomerate, and the two text placements.
struct PinConglomerate {
  TrackedInteger orientation;
  TrackedBool is_hidden;
  TrackedBool show_name;
  TrackedBool show_designator;
  TrackedBool is_not_accessible;
  TrackedBool owner_index_for_save_additional_list;
};
SchResult<PinConglomerate> read_pin_conglomerate(const RawFields& fields);
void write_pin_conglomerate(RawFields& out, const Pin& pin, bool preserve);
SchResult<PinTextPlacement> read_pin_text_placement(const RawFields& fields, std::string_view text_name);
SchResult<void> check_pin_text_placement(std::string_view text_name, const PinTextPlacement& placement);
SchResult<void> write_pin_text_placement(RawFields& out, std::string_view text_name,
                                         const PinTextPlacement& placement,
                                         const PinTextPlacement& placement_as_read, bool preserve);
SchResult<std::optional<std::int64_t>> read_optional_integer(const RawFields& fields, std::string_view key);
SchResult<std::optional<std::int64_t>> read_optional_integer_either(const RawFields& fields, std::string_view key,
                                                                    std::string_view second_key);
void set_optional_integer_field(RawFields& out, std::string_view key, std::optional<std::int64_t> value);

// Writers the text pin writer shares with its callers.
void write_coordinate_pair(RawFields& out, std::string_view key, std::string_view fraction_key, std::int64_t whole,
                           std::int64_t fraction, bool changed, bool preserve);
void write_plain_text_field(RawFields& out, std::string_view key, const TrackedText& text, bool preserve);
void write_text_dropping_twin(RawFields& out, std::string_view key, const TrackedText& text, bool force);
void write_numbered_list(RawFields& out, std::string_view count_key, std::string_view prefix,
                         const TrackedTextList& list, bool preserve);
std::vector<std::string> numbered_field_keys(const RawFields& fields, std::string_view prefix);

// The whole and fraction of a margin in mils (ties to even; saturating), as the writers store it.
struct MarginParts {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
};
MarginParts margin_parts(double margin_mils);

}  // namespace norvex::sch
