/*
 * Converts one harness entry between raw fields and a HarnessEntry. Parsing validates the side and
 * the distance, takes the common values and marks the record as read at the very end; writing uses
 * that mark to choose between updating changed fields and producing a full record in a fixed key
 * order. The text style is reduced to two values, and its as-read text is normalised so that an
 * unusual stored spelling does not count as a change.
 */
#include "sch/components/harness_entry.hpp"

#include <array>
#include <limits>

#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Used just for entries that were not parsed; parsed ones keep their stored order.
constexpr std::array<std::string_view, 19> kHarnessEntryKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "OwnerIndexAdditionalList", "IndexInSheet", "OwnerPartId",
    "OwnerPartDisplayMode", "GraphicallyLocked", "Side", "DistanceFromTop", "DistanceFromTop_Frac1", "Color",
    "AreaColor", "TextColor", "TextFontID", "TextStyle", "Name", "HarnessType", "UniqueID"};

// Matches the whole text without regard to ASCII case: "PreFIX" passes, "prefixes" does not. The
// length test also keeps the indexing below in range.
bool is_prefix_text(std::string_view text) {
  if (text.size() != 6) return false;
  constexpr std::string_view kPrefix = "prefix";
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kPrefix[i]) return false;
  }
  return true;
}

std::string_view style_name(HarnessTextStyle style) { return style == HarnessTextStyle::Prefix ? "Prefix" : "Full"; }

}  // namespace

SchResult<HarnessEntry> parse_harness_entry(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  HarnessEntry record;
  record.name = read_text_field(fields, "Name");
  record.harness_type = read_text_field(fields, "HarnessType");
  const TrackedText style_text = read_text_field(fields, "TextStyle");
  // Any other text, including an empty one, falls back to Full instead of failing.
  record.text_style = is_prefix_text(style_text.value) ? HarnessTextStyle::Prefix : HarnessTextStyle::Full;
  // Holds the canonical name, not the stored text. For a stored "prefix" both this and the name
  // computed when writing are "Prefix", so the stored spelling is left alone until the style
  // really changes.
  record.text_style_as_read = std::string(style_name(record.text_style));
  record.unique_id = read_text_field(fields, "UniqueID");
  record.side = read_i64_field(fields, "Side");
  if (auto ok = check_through("Side", record.side.value, 3); !ok) return platform::forward_error(ok);
  auto distance = read_distance_from_top(fields);
  if (!distance) return platform::forward_error(distance);
  record.distance_from_top = *distance;

  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // Has to come after `common` is assigned, since the move would discard the id.
  if (record.unique_id.present) record.common.set_unique_id(record.unique_id.value);

  record.color = read_u32_field(fields, "Color");
  record.area_color = read_u32_field(fields, "AreaColor");
  record.text_color = read_u32_field(fields, "TextColor");
  const auto font = read_i16_field(fields, "TextFontID", 1);
  record.text_font_id = TrackedInteger{font.value, font.value_as_read, font.present};
  record.from_record = true;
  return record;
}

// All three fallible steps, the side, the distance and the colours with the font, return their
// error at once, so a caller never receives a partly written record.
SchResult<RawFields> write_harness_entry(const HarnessEntry& record) {
  if (auto ok = check_through("Side", record.side.value, 3); !ok) return platform::forward_error(ok);
  const bool force = !record.from_record;
  RawFields out = write_record_common(record.common, 216);
  write_integer_field(out, "Side", record.side, force);
  if (auto ok = write_changed_distance_from_top(out, record.distance_from_top, force, "whole and fraction exceed i64");
      !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = write_entry_colours(out, record.color, record.area_color, record.text_color, record.text_font_id,
                                    force);
      !ok) {
    return platform::forward_error(ok);
  }
  write_utf8_twin(out, "TextStyle", style_name(record.text_style), record.text_style_as_read, force);
  write_utf8_twin(out, "Name", record.name.value, record.name.value_as_read, force);
  write_utf8_twin(out, "HarnessType", record.harness_type.value, record.harness_type.value_as_read, force);
  // The id's text comes from `common`; `record.unique_id` and the kept fields only describe how it
  // was stored. Assigning `record.unique_id.value` alone does not change the text passed here.
  write_unique_id_field(out, record.common.unique_id, unique_id_as_stored(record.unique_id, record.common.kept_fields), force);
  if (force) out = reorder_fields(out, kHarnessEntryKeyOrder);
  return out;
}

// Goes through the range check instead of assigning the value: -1 is accepted, 40000 is not.
SchResult<void> set_harness_entry_text_font_id(HarnessEntry& record, std::int64_t font_id) {
  return set_font_id(record.text_font_id, "TextFontID", font_id);
}

}  // namespace norvex::sch
