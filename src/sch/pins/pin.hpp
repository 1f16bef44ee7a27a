#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/tracked_field.hpp"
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
// fields: the current value, the value as read, and whether the record held the key(s). A
// value as read comes from a reader, which refuses whole parts beyond 16 bits and fractions
// beyond 32 bits, so it is held at those widths.
class TrackedCoord {
 public:
  TrackedCoord() = default;
  TrackedCoord(const SchCoord& current, const SchCoord& as_read, bool is_present)
      : value(current),
        as_read_fraction_(static_cast<std::int32_t>(as_read.fraction)),
        as_read_whole_(static_cast<std::int16_t>(as_read.whole)),
        present(is_present) {}
  SchCoord value_as_read() const { return SchCoord{as_read_whole_, as_read_fraction_}; }

  SchCoord value;

 private:
  std::int32_t as_read_fraction_ = 0;
  std::int16_t as_read_whole_ = 0;

 public:
  bool present = false;
};
class TrackedPoint {
 public:
  TrackedPoint() = default;
  TrackedPoint(const SchPoint& current, const SchPoint& as_read, bool is_present)
      : value(current),
        as_read_x_fraction_(static_cast<std::int32_t>(as_read.x.fraction)),
        as_read_y_fraction_(static_cast<std::int32_t>(as_read.y.fraction)),
        as_read_x_whole_(static_cast<std::int16_t>(as_read.x.whole)),
        as_read_y_whole_(static_cast<std::int16_t>(as_read.y.whole)),
        present(is_present) {}
  SchPoint value_as_read() const {
    return SchPoint{{as_read_x_whole_, as_read_x_fraction_}, {as_read_y_whole_, as_read_y_fraction_}};
  }

  SchPoint value;

 private:
  std::int32_t as_read_x_fraction_ = 0;
  std::int32_t as_read_y_fraction_ = 0;
  std::int16_t as_read_x_whole_ = 0;
  std::int16_t as_read_y_whole_ = 0;

 public:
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
inline bool changed(const TrackedCoord& f) { return !(f.value == f.value_as_read()); }
inline bool changed(const TrackedPoint& f) { return !(f.value == f.value_as_read()); }
inline bool changed(const TrackedFloat& f) { return f.value != f.value_as_read; }
inline bool changed(const TrackedTextList& f) { return f.value != f.value_as_read; }

// The parts of a pin that most pins leave at their defaults: the custom placements of its two
// texts, the texts other than name, designator and part swap id, the function lists, the IEEE
// symbols, colour, package length and propagation delay, and what a compact binary record kept.
struct PinExtras {
  PinTextPlacement name_placement;
  PinTextPlacement name_placement_as_read;
  PinTextPlacement designator_placement;
  PinTextPlacement designator_placement_as_read;
  TrackedText description;
  TrackedText swap_id_pin;
  TrackedText default_value;
  TrackedText swap_id_pair;
  TrackedText symbolic_name;
  TrackedTextList selected_functions;
  TrackedTextList defined_functions;
  TrackedInteger symbol_line_width;
  TrackedInteger symbol_inner;
  TrackedInteger symbol_outer;
  TrackedInteger symbol_inner_edge;
  TrackedInteger symbol_outer_edge;
  TrackedInteger color;
  TrackedInteger package_length;  // whole × 100000 + fraction
  TrackedFloat propagation_delay;
  // Only pins read from compact binary records have one.
  OutOfLine<BinaryPinOrigin> binary_origin;
  TrackedBool conglomerate_locked;
  TrackedBool hide_name_as_function;
  TrackedBool show_symbolic_name_as_function;
};
// Whether every part is as a pin without any of them has it.
bool pin_extras_are_default(const PinExtras& extras);

// A pin (RECORD 2): one electrical connection point of a symbol.
//
// A document holds many pins, so the pin keeps inline only what nearly every pin stores; the
// rest lives in one block that exists only when a part of it differs from its default.
struct Pin {
  // Each member after a text or coordinate takes the room that member leaves at its end.
  [[no_unique_address]] RecordCommon common;
  [[no_unique_address]] CompactTrackedText designator;
  TrackedFlag is_hidden;
  TrackedFlag show_name;
  [[no_unique_address]] CompactTrackedText name;
  TrackedFlag show_designator;
  TrackedFlag is_not_accessible;
  // The UniqueID text as read; the flags below say which of its keys the record held.
  CompactText unique_id_as_read;
  [[no_unique_address]] TrackedPoint location;
  // The readers keep these within 0 to 3, 0 to 7 and 0 to 8.
  TrackedByte orientation;  // 0 +x, 1 +y, 2 -x, 3 -y
  [[no_unique_address]] TrackedCoord pin_length;
  TrackedFlag owner_index_for_save_additional_list;
  TrackedByte electrical;
  TrackedByte formal_type;
  bool unique_id_utf8_present : 1 = false;
  bool unique_id_plain_present : 1 = false;
  bool conglomerate_touched : 1 = false;
  bool from_record : 1 = false;
  bool from_binary_record : 1 = false;
  // Whether the pin, holding no extras of its own, has those of a pin that differs from the
  // defaults only by a propagation delay stored as zero (every pin placed from a library stores
  // one): they are shared by all such pins. Kept by set_extras and edit_extras alone.
  bool extras_zero_delay : 1 = false;
  // Every pin placed from a library or drawn anew stores its part swap id, so it is kept here
  // rather than among the extras, which most pins then need none of.
  TrackedText swap_id_part;

  // The rarely used parts: the pin's own when it has them, the defaults otherwise.
  const PinExtras& extras() const;
  // The pin's own rarely used parts, made from the defaults first when it has none.
  PinExtras& edit_extras();
  // Holds `extras` out of line unless every part of it is at its default.
  void set_extras(PinExtras extras);

 private:
  OutOfLine<PinExtras> extras_;
};

// A document holds many pins: a change that grows one should be a choice.
static_assert(sizeof(Pin) <= 264);

// Text pin records.
SchResult<Pin> parse_text_pin(RawFields fields);
SchResult<RawFields> write_text_pin(const Pin& pin);
// The far end of the pin line, fractions normalised to 0..99999.
SchPoint pin_connection_point(const Pin& pin);

// The six texts a compact binary pin record stores, in its order (Description, Name, Designator,
// SwapIdPin, SwapIDPart, DefaultValue): the current text and the text as read.
struct PinSlotText {
  std::string_view value;
  std::string_view as_read;
};
PinSlotText pin_slot_text(const Pin& pin, std::size_t slot);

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
  TrackedByte orientation;
  TrackedBool is_hidden;
  TrackedBool show_name;
  TrackedBool show_designator;
  TrackedBool is_not_accessible;
  TrackedBool owner_index_for_save_additional_list;
};
SchResult<PinConglomerate> read_pin_conglomerate(const RawFields& fields);
// What a PinConglomerate value of 0 to 255 alone gives, no flag stored under a key of its own.
PinConglomerate pin_conglomerate_of(std::int64_t conglomerate);
void write_pin_conglomerate(RawFields& out, const Pin& pin, bool preserve);
SchResult<PinTextPlacement> read_pin_text_placement(const RawFields& fields, std::string_view text_name);
SchResult<void> check_pin_text_placement(std::string_view text_name, const PinTextPlacement& placement);
SchResult<void> write_pin_text_placement(RawFields& out, std::string_view text_name,
                                         const PinTextPlacement& placement,
                                         const PinTextPlacement& placement_as_read, bool preserve);
SchResult<std::optional<std::int64_t>> read_optional_integer(const RawFields& fields, const PresetKey& key);
SchResult<std::optional<std::int64_t>> read_optional_integer_either(const RawFields& fields, const PresetKey& key,
                                                                    const PresetKey& second_key);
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
