/*
 * Converts sheet entry records (RECORD 16) between raw fields and typed members, and checks the
 * value ranges in both directions. Parsing brings the text style and arrow kind to one fixed
 * spelling and keeps as-read copies, which the writer compares with the current values. The writer
 * validates before it builds any output, then passes every field through helpers that take a force
 * flag, set for records that were not parsed. Only those new records are put into the fixed key
 * order.
 */
#include "sch/components/sheet_entry_record.hpp"

#include <array>
#include <limits>
#include <string>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The position in the table is the arrow kind number, so the order must not change. Entry 0 is
// also the fallback name.
constexpr std::array<std::string_view, 4> kArrowKindNames = {"Block & Triangle", "Triangle", "Arrow", "Arrow Tail"};

constexpr std::array<std::string_view, 21> kSheetEntryKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "Side", "DistanceFromTop", "DistanceFromTop_Frac1", "Color", "AreaColor", "TextColor",
    "TextFontID", "TextStyle", "Name", "HarnessType", "UniqueID", "IOType", "Style", "ArrowKind"};

// Reading checks Style first; writing checks it last.
SchResult<void> check_ranges(std::int64_t side, std::int64_t io_type, std::int64_t style, bool style_first) {
  // The order decides which error is reported when several values are out of range: with both
  // Style and Side wrong, reading names Style and writing names Side. On reading, the last check
  // repeats one that has already passed.
  if (style_first) {
    if (auto ok = check_through("Style", style, 7); !ok) return ok;
  }
  if (auto ok = check_through("Side", side, 3); !ok) return ok;
  if (auto ok = check_through("IOType", io_type, 3); !ok) return ok;
  return check_through("Style", style, 7);
}

}  // namespace

// An out-of-range kind gives the first name instead of an error: 3 gives "Arrow Tail", while 4 and
// -1 give "Block & Triangle". The test must come before the cast, which would turn a negative
// number into a huge index.
std::string_view arrow_kind_name(std::int64_t value) {
  if (value < 0 || value > 3) return kArrowKindNames[0];
  return kArrowKindNames[static_cast<std::size_t>(value)];
}

SchResult<SheetEntryRecord> parse_sheet_entry_record(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  SheetEntryRecord record;
  record.name = read_text_field(fields, "Name");
  record.harness_type = read_text_field(fields, "HarnessType");

  record.text_style = read_text_field(fields, "TextStyle");
  // Any text other than "Prefix", in any letter case, reads as "Full". Setting the as-read copy
  // too keeps this normalising from looking like an edit, and guarantees that an unedited record
  // passes the writer's check.
  const std::string style_name = core::eq_ignore_case(record.text_style.value, "Prefix") ? "Prefix" : "Full";
  record.text_style.value = style_name;
  record.text_style.value_as_read = style_name;

  record.arrow_kind_text = read_text_field(fields, "ArrowKind");
  // The search starts at 1 because kind 0 needs no match: its own name and any unknown text both
  // leave arrow_kind at its initial value.
  for (std::int64_t value = 1; value < 4; ++value) {
    if (core::eq_ignore_case(record.arrow_kind_text.value, kArrowKindNames[static_cast<std::size_t>(value)])) {
      record.arrow_kind = value;
    }
  }
  record.arrow_kind_as_read = record.arrow_kind;
  // Only the text is normalised. The present flag still tells whether the key was stored, which
  // the writer relies on.
  record.arrow_kind_text.value = std::string(arrow_kind_name(record.arrow_kind));
  record.arrow_kind_text.value_as_read = record.arrow_kind_text.value;

  record.unique_id = read_text_field(fields, "UniqueID");
  record.style = read_i64_field(fields, "Style");
  record.side = read_i64_field(fields, "Side");
  record.io_type = read_i64_field(fields, "IOType");
  // Runs before the common fields and the distance are parsed, so a range error is reported ahead
  // of theirs.
  if (auto ok = check_ranges(record.side.value, record.io_type.value, record.style.value, true); !ok) {
    return platform::forward_error(ok);
  }

  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // The writer takes the identifier from the common fields and uses record.unique_id only as the
  // stored side of the comparison. An edit must therefore go to the common fields.
  if (record.unique_id.present) record.common.set_unique_id(record.unique_id.value);

  auto distance = read_distance_from_top(fields);
  if (!distance) return platform::forward_error(distance);
  record.distance_from_top = *distance;
  record.color = read_u32_field(fields, "Color");
  record.area_color = read_u32_field(fields, "AreaColor");
  record.text_color = read_u32_field(fields, "TextColor");
  record.text_font_id = read_i16_field(fields, "TextFontID", 1);
  record.from_record = true;
  return record;
}

SchResult<RawFields> write_sheet_entry_record(const SheetEntryRecord& record) {
  if (auto ok = check_ranges(record.side.value, record.io_type.value, record.style.value, false); !ok) {
    return platform::forward_error(ok);
  }
  // An edited value may use any letter case and is written in the fixed spelling, so "prefix"
  // becomes "Prefix". Other text, including empty text, fails.
  const bool prefix = core::eq_ignore_case(record.text_style.value, "Prefix");
  if (!prefix && !core::eq_ignore_case(record.text_style.value, "Full")) {
    return std::unexpected(geometry_error("TextStyle", "expected Full or Prefix"));
  }
  const bool force = !record.from_record;
  RawFields out = write_record_common(record.common, 16);
  write_integer_field(out, "Side", record.side, force);
  if (auto ok = write_changed_distance_from_top(out, record.distance_from_top, force,
                                                "whole and fraction exceed the signed 64-bit range");
      !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = write_entry_colours(out, record.color, record.area_color, record.text_color, record.text_font_id,
                                    force);
      !ok) {
    return platform::forward_error(ok);
  }
  write_utf8_twin(out, "TextStyle", prefix ? "Prefix" : "Full", record.text_style.value_as_read, force);
  write_utf8_twin(out, "Name", record.name.value, record.name.value_as_read, force);
  write_utf8_twin(out, "HarnessType", record.harness_type.value, record.harness_type.value_as_read, force);
  write_unique_id_field(out, record.common.unique_id, unique_id_as_stored(record.unique_id, record.common.kept_fields), force);
  write_integer_field(out, "IOType", record.io_type, force);
  write_integer_field(out, "Style", record.style, force);
  // A parsed record that had no ArrowKind key does not gain one unless the kind was changed.
  if (force || record.arrow_kind != record.arrow_kind_as_read || record.arrow_kind_text.present) {
    write_utf8_twin(out, "ArrowKind", arrow_kind_name(record.arrow_kind), record.arrow_kind_text.value_as_read,
                    force);
  }
  if (force) out = reorder_fields(out, kSheetEntryKeyOrder);
  return out;
}

// Stops at the first value that fails, by which time earlier colours may already be in `fields`.
// The caller has to discard the fields on failure, as write_sheet_entry_record does with its local
// copy.
SchResult<void> write_entry_colours(RawFields& fields, const TrackedInteger& color, const TrackedInteger& area_color,
                                    const TrackedInteger& text_color, const TrackedInteger& text_font_id, bool force) {
  for (const auto& [key, colour] : {std::pair<std::string_view, const TrackedInteger*>{"Color", &color},
                                    {"AreaColor", &area_color},
                                    {"TextColor", &text_color}}) {
    if (auto ok = write_u32_field(fields, key, *colour, force); !ok) return ok;
  }
  return write_i16_field(fields, "TextFontID", text_font_id.value, text_font_id.value_as_read, force);
}

SchResult<void> set_sheet_entry_text_font_id(SheetEntryRecord& record, std::int64_t font_id) {
  return set_font_id(record.text_font_id, "TextFontID", font_id);
}

}  // namespace norvex::sch
