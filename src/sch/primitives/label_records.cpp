/*
 * Converts label and hyperlink records between stored key/value fields and a typed LabelRecord,
 * and makes new ones with default values. The writer starts from the fields that
 * write_graphical_fields produces and edits single keys on top of them. The from_record flag tells
 * a record that was read from a new one, and some unchanged values are written only for the new
 * one.
 */
#include "sch/primitives/label_records.hpp"

#include <array>
#include <string_view>

#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/primitives/text_kind_ranges.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {


constexpr std::array<std::string_view, 10> kLabelKeys = {"Location.X", "Location.Y", "Orientation", "Justification",
                                                         "Color",      "FontID",     "Text",        "IsMirrored",
                                                         "URL",        "UniqueID"};

}  // namespace

SchResult<LabelRecord> parse_label_record(RawFields fields) {
  auto record = read_graphical_kind<LabelRecord>(std::move(fields), true);
  if (!record) return record;
  LabelRecord& r = *record;
  // The argument was moved into the call above, so every later read goes through the fields the
  // record now holds.
  const RawFields& working = r.graphical.stored_fields();
  fill_outline_colors(r.graphical);
  r.text = read_text_field(working, "Text");
  r.url = read_text_field(working, "URL");
  r.font_id = narrowed<std::int16_t>(read_tracked_font_id(working, 1));
  auto placement = read_text_placement(working);
  // Orientation and justification are checked together, and a failure in either rejects the whole
  // record.
  if (!placement) return platform::forward_error(placement);
  r.orientation = placement->orientation;
  r.justification = placement->justification;
  r.is_mirrored = read_bool_field(working, "IsMirrored");
  return record;
}

SchResult<RawFields> write_label_record(const LabelRecord& r, std::uint8_t record_number) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  write_text_field_dropping_twin(from_record, upper, *out, "Text", "TEXT", r.text, r.text.utf8_present, true);
  // A read record keeps its stored FontID until the id changes; a new record has none stored, so
  // it must be written.
  if (!from_record || changed(r.font_id)) {
    set_integer_field(from_record, upper, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  write_placed_integer(from_record, upper, *out, "Orientation", "ORIENTATION", r.orientation);
  write_placed_integer(from_record, upper, *out, "Justification", "JUSTIFICATION", r.justification);
  write_bool_field_keep_f(upper, *out, "IsMirrored", "ISMIRRORED", r.is_mirrored.value, r.is_mirrored.value_as_read);
  write_text_field_dropping_twin(from_record, upper, *out, "URL", "URL", r.url, r.url.utf8_present, false);
  // IsHidden is dropped from read records too, whereas AreaColor is dropped only from new ones,
  // even though new_label_record gives area_color a value in memory.
  out->remove("IsHidden");
  if (!from_record) out->remove("AreaColor");
  return order_record_fields(from_record, std::move(*out), kLabelKeys);
}

LabelRecord new_label_record(std::uint64_t& state) {
  LabelRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 8388608u;  // 0x800000
  r.graphical.area_color.value = kSilverAreaColor;
  r.text = TrackedText::from_text("Text");
  r.font_id = tracked_narrow<std::int16_t>(1);
  r.orientation = tracked_narrow<std::uint8_t>(0);
  r.justification = tracked_narrow<std::uint8_t>(0);
  r.is_mirrored = tracked_bool(false);
  return r;
}

}  // namespace norvex::sch
