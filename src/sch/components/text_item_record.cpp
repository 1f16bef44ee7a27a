/*
 * Converts text items and template records between raw fields and typed members, creates new text
 * items, and recognises sheet names of the form Repeat(name,first,last). One text item type serves
 * several record numbers, so the caller of the writer supplies the number. Ranges are checked on
 * reading and again on writing, because members can change in between. Records that were not
 * parsed have their values forced out and their keys put in a fixed order, while parsed ones keep
 * their stored order.
 */
#include "sch/components/text_item_record.hpp"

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

constexpr std::array<std::string_view, 22> kTextItemKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Orientation",
    "Justification", "Color", "FontID", "IsHidden", "Text", "IsMirrored", "NotAutoPosition", "TextHorzAnchor",
    "TextVertAnchor", "UniqueID"};

// Has no place for UniqueID, which the writer removes from a new template before ordering it.
constexpr std::array<std::string_view, 8> kTemplateKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "FileName"};

// Shared by the parser and the writer. The limits are inclusive, and when several values are wrong
// the first one tested decides the error.
SchResult<void> check_text_item_ranges(const TextItemRecord& record) {
  if (auto ok = check_through("Orientation", record.orientation.value, 3); !ok) return ok;
  if (auto ok = check_through("Justification", record.justification.value, 8); !ok) return ok;
  if (auto ok = check_through("TextHorzAnchor", record.text_horz_anchor.value, 3); !ok) return ok;
  return check_through("TextVertAnchor", record.text_vert_anchor.value, 3);
}

// Returns a view into the caller's text. Text made up of spaces becomes empty, which
// parse_strict_i32 then refuses.
std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && core::is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && core::is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// An optional sign and decimal digits only, within the signed 32-bit range.
std::optional<std::int64_t> parse_strict_i32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Refuses an empty text and also a sign with nothing after it, such as "-".
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through for now, since "-2147483648" is valid and the sign is applied after
    // the loop. Stopping at the first larger value also keeps a long run of digits from
    // overflowing the 64-bit total.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Catches 2147483648 without a minus sign, which the bound inside the loop lets pass.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

SchResult<TextItemRecord> parse_text_item_record(const RawFields& input) {
  // Only another name for the input: unlike the template parser, this one reads the values without
  // trimming them first.
  const RawFields& fields = input;
  TextItemRecord record;
  auto location = parse_location_fields(fields);
  if (!location) return platform::forward_error(location);
  record.location = location->location;
  record.location_as_read = location->location;
  for (int i = 0; i < 4; ++i) record.location_present[i] = location->present[i];

  record.text = read_text_field(fields, "Text");
  record.unique_id = read_text_field(fields, "UniqueID");
  record.orientation = read_i64_field(fields, "Orientation");
  record.justification = read_i64_field(fields, "Justification");
  record.text_horz_anchor = read_i64_field(fields, "TextHorzAnchor");
  record.text_vert_anchor = read_i64_field(fields, "TextVertAnchor");
  if (auto ok = check_text_item_ranges(record); !ok) return platform::forward_error(ok);

  auto common = parse_record_common(fields);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // Done after common is assigned, and only for a stored key, so that a missing identifier is not
  // turned into an empty one.
  if (record.unique_id.present) record.common.set_unique_id(record.unique_id.value);

  record.color = read_u32_field(fields, "Color");
  record.font_id = read_i16_field(fields, "FontID", 1);
  record.is_hidden = read_bool_field(fields, "IsHidden");
  record.is_mirrored = read_bool_field(fields, "IsMirrored");
  const TrackedBool not_auto = read_bool_field(fields, "NotAutoPosition");
  // The key says "not automatic" and the member says "automatic", so both the value and the value
  // as read are inverted. A stored T gives false for both, which counts as unchanged when written.
  record.auto_position = TrackedBool{!not_auto.value, !not_auto.value, not_auto.present};
  record.from_record = true;
  return record;
}

SchResult<RawFields> write_text_item_record(const TextItemRecord& record, std::uint8_t record_number) {
  if (auto ok = check_text_item_ranges(record); !ok) return platform::forward_error(ok);
  const bool force = !record.from_record;
  RawFields out = write_record_common(record.common, record_number);
  // Removed on every write, whether or not the item was edited.
  remove_text_key(out, "URL");
  write_location_fields(out, record.location, record.location_as_read, record.location_present, force);
  write_integer_field(out, "Orientation", record.orientation, force);
  write_integer_field(out, "Justification", record.justification, force);
  if (auto ok = write_u32_field(out, "Color", record.color, force); !ok) return platform::forward_error(ok);
  if (auto ok = write_i16_field(out, "FontID", record.font_id.value, record.font_id.value_as_read, force); !ok) {
    return platform::forward_error(ok);
  }
  write_bool_field(out, "IsHidden", record.is_hidden, force);
  write_utf8_twin(out, "Text", record.text.value, record.text.value_as_read(), force);
  write_bool_field(out, "IsMirrored", record.is_mirrored, force);
  // A change to true removes the key and a change to false writes T. Without a change, a parsed
  // record's key is left as stored, and a new record gets T only if automatic position is off.
  if (changed(record.auto_position)) {
    if (record.auto_position.value) {
      out.remove("NotAutoPosition");
    } else {
      out.set(std::string("NotAutoPosition"), std::string("T"));
    }
  } else if (force && !record.auto_position.value) {
    out.set(std::string("NotAutoPosition"), std::string("T"));
  }
  write_integer_field(out, "TextHorzAnchor", record.text_horz_anchor, force);
  write_integer_field(out, "TextVertAnchor", record.text_vert_anchor, force);
  // The identifier to write comes from the common part; the member unique_id tells how it was
  // stored.
  write_unique_id_field(out, record.common.unique_id, unique_id_as_stored(record.unique_id, record.common.kept_fields), force);
  if (force) out = reorder_fields(out, kTextItemKeyOrder);
  return out;
}

TextItemRecord new_text_item_record(SchRecordKind kind, std::uint64_t& unique_id_state) {
  // The kind is checked but not kept, so the caller must later pass the matching record number to
  // write_text_item_record.
  check_invariant(kind == SchRecordKind::SheetName || kind == SchRecordKind::FileName ||
                      kind == SchRecordKind::HarnessType,
                  "new text items are sheet names, file names or harness types");
  TextItemRecord record;
  // Advances the caller's state, so items created one after another from the same state get
  // different identifiers.
  record.common = new_authored_record_common(unique_id_state);
  const std::string id = record.common.unique_id.value_or("");
  record.unique_id = TrackedText::from_text(id);
  record.text = TrackedText::from_text("*");
  // The value and the value as read are equal here, so this does not count as a change; it is
  // written because from_record stays false.
  record.color = TrackedInteger{8388608, 8388608, false};
  record.font_id = TrackedInteger{1, 1, false};
  record.auto_position = TrackedBool{true, true, false};
  return record;
}

SchResult<void> set_text_item_font_id(TextItemRecord& record, std::int64_t font_id) {
  return set_font_id(record.font_id, "FontID", font_id);
}

SchResult<TemplateRecord> parse_template_record(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  TemplateRecord record;
  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // The identifier is taken out of the typed record, yet a stored UniqueID still goes back out
  // with the kept fields.
  record.common.clear_unique_id();
  // Reads the plain key only: if the name is stored just under "%UTF8%FileName", this member stays
  // empty.
  record.file_name = read_raw_text_field(fields, "FileName");
  record.from_record = true;
  return record;
}

RawFields write_template_record(const TemplateRecord& record) {
  RawFields out = write_record_common(record.common, 39);
  // A parsed template has only its file name updated, so its stored UniqueID and key order remain.
  if (record.from_record) {
    write_text_field(out, "FileName", record.file_name, false);
    return out;
  }
  // Authoring draws an identifier for the common part, but a new template is written without one.
  remove_text_key(out, "UniqueID");
  write_text_field(out, "FileName", record.file_name, true);
  return reorder_fields(out, kTemplateKeyOrder);
}

bool is_repeat_sheet_name(const TextItemRecord& record) { return is_repeat_sheet_name_text(record.text.value); }

// For "Repeat(S,1,4)" the parentheses are at 6 and 12, the inside is "S,1,4" with commas at 1 and
// 3, and the numbers 1 and 4 form a rising range, so the result is true.
bool is_repeat_sheet_name_text(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return false;
  if (!core::eq_ignore_case(core::trim_unicode_white_space(text.substr(0, open)), "repeat")) return false;
  // The first closing parenthesis ends the list, and whatever follows it is ignored, as in
  // "repeat(S,1,4)tail".
  const std::size_t close = text.find(')', open + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view inside = text.substr(open + 1, close - open - 1);
  const std::size_t first_comma = inside.find(',');
  if (first_comma == std::string_view::npos) return false;
  const std::size_t second_comma = inside.find(',', first_comma + 1);
  // Exactly two commas are required, so the name cannot contain one. The name itself is not
  // checked and may be empty.
  if (second_comma == std::string_view::npos || inside.find(',', second_comma + 1) != std::string_view::npos) {
    return false;
  }
  const auto first = parse_strict_i32(trim_ascii(inside.substr(first_comma + 1, second_comma - first_comma - 1)));
  const auto last = parse_strict_i32(trim_ascii(inside.substr(second_comma + 1)));
  // Equal ends are allowed, so 0 and 0 pass, while 4 and 1 or -1 and 2 do not.
  return first && last && *first >= 0 && *last >= *first;
}

}  // namespace norvex::sch
