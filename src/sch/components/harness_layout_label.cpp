/*
 * Parses and writes a sheet text label together with the library reference keys it carries. Some
 * values are held in another form than they are stored: the text is unescaped, NotUseLibraryName
 * is inverted, and absent colours and alignment get defaults. In each case the as-read value is
 * converted as well, because writing decides what to touch by comparing the two. Writing validates
 * every bounded number first, starts from the shared graphical fields, and then rewrites what
 * changed, or everything for a new label.
 */
#include "sch/components/harness_layout_label.hpp"

#include <array>
#include <limits>
#include <string>

#include "sch/kind_fields/kind_support.hpp"
#include "sch/fields/field_rewrite.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/kind_fields/multiline_text.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Orders the fields of a new label. It differs from the sequence of writes below: Alignment, for
// example, is written before TextColor and Text but is placed here after URL and UniqueID.
constexpr std::array<std::string_view, 27> kKindKeyOrder = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Orientation", "Justification", "Color",
    "FontID", "IsMirrored", "URL", "UniqueID", "Alignment", "AreaColor", "TextColor", "ShowOnlyFirstLine", "Text",
    "DesignatorLocked", "VaultGUID", "ItemGUID", "RevisionGUID", "DesignItemId", "SourceLibraryName", "LibraryPath",
    "LibReference", "NotUseLibraryName", "DatabaseTableName", "ComponentKind"};

constexpr std::string_view kJustificationReason = "expected a justification from 0 through 8";
constexpr std::string_view kAlignmentReason = "unsupported enum value";
constexpr std::string_view kKindReason = "expected a value from 0 through 6";

// Both ends are allowed, so a `max` of 8 accepts 8 and refuses 9 and -1. The error carries the key
// and the given reason.
SchResult<TrackedInteger> read_bounded(const RawFields& fields, std::string_view key, std::int64_t max,
                                   std::string_view reason) {
  TrackedInteger value = read_i64_field(fields, key);
  if (value.value < 0 || value.value > max) return std::unexpected(geometry_error(key, reason));
  return value;
}

// Alignment: absent reads 1, an unparsable value or 0 reads 0.
SchResult<TrackedInteger> read_alignment(const RawFields& fields) {
  const auto text = fields.get("Alignment");
  // The last member is false to record that no key was stored, although the value and its as-read
  // copy are both 1.
  if (!text) return TrackedInteger{1, 1, false};
  // Unreadable text such as "two" becomes 0 with an as-read value of 0. Assigning 0 later is then
  // no change, the stored "two" stays, and it still reads back as 0.
  const std::int64_t value = stored_integer(fields, "Alignment").value_or(0);
  if (value < 0 || value > 2) return std::unexpected(geometry_error("Alignment", kAlignmentReason));
  return TrackedInteger{value, value, true};
}

// Passes on whether the label was parsed and which key case it uses, so the text fields below
// share one rule for being left alone or rewritten.
void write_text(const HarnessLayoutLabel& record, RawFields& out, std::string_view key, const TrackedText& text) {
  rewrite_text_field(record.graphical.from_record, record.graphical.upper_case_keys, out, key, text);
}

}  // namespace

SchResult<HarnessLayoutLabel> parse_harness_layout_label(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  HarnessLayoutLabel record;
  auto graphical = parse_graphical_fields(fields, true);
  if (!graphical) return platform::forward_error(graphical);
  record.graphical = std::move(*graphical);
  // Keeps the untrimmed input, not the trimmed copy the values are read from, so that unchanged
  // fields can go out as they came in.
  record.graphical.common.kept_fields = input;
  fill_absent_color(record.graphical.color);
  // Fills in a default only where no area colour was read. A label without AreaColor can still be
  // written back without gaining the key.
  if (!record.graphical.area_color.value) set_fixed_color(record.graphical.area_color, 16777215);

  // The last argument is the default: a label with no Text key reads as "Text".
  record.text = read_text_field(fields, "Text", "Text");
  record.text.value = decode_multiline_text(record.text.value);
  // Decoded along with the value; otherwise a text containing an escape would look changed
  // straight after parsing. "a~1b~2c~~d" becomes a, line break, b|c~d.
  record.text.value_as_read = decode_multiline_text(record.text.value_as_read);

  auto orientation = read_bounded(fields, "Orientation", 3, kHarnessOrientationReason);
  if (!orientation) return platform::forward_error(orientation);
  record.orientation = *orientation;
  auto justification = read_bounded(fields, "Justification", 8, kJustificationReason);
  if (!justification) return platform::forward_error(justification);
  record.justification = *justification;
  auto alignment = read_alignment(fields);
  if (!alignment) return platform::forward_error(alignment);
  record.alignment = *alignment;

  const auto font = read_i16_field(fields, "FontID", 1);
  record.font_id = TrackedInteger{font.value, font.value_as_read, font.present};
  record.is_mirrored = read_bool_field(fields, "IsMirrored");
  record.url = read_text_field(fields, "URL");
  record.text_color = read_u32_field(fields, "TextColor");
  record.show_only_first_line = read_bool_field(fields, "ShowOnlyFirstLine");
  record.designator_locked = read_bool_field(fields, "DesignatorLocked");
  const TrackedBool not_use = read_bool_field(fields, "NotUseLibraryName");
  // Both the value and its as-read copy are inverted, so change detection still works. An absent
  // key reads as not set and therefore gives true.
  record.use_library_name = TrackedBool{!not_use.value, !not_use.value, not_use.present};
  auto kind = read_bounded(fields, "ComponentKind", 6, kKindReason);
  if (!kind) return platform::forward_error(kind);
  record.component_kind = *kind;

  record.vault_guid = read_text_field(fields, "VaultGUID");
  record.item_guid = read_text_field(fields, "ItemGUID");
  record.revision_guid = read_text_field(fields, "RevisionGUID");
  record.design_item_id = read_text_field(fields, "DesignItemId");
  record.source_library_name = read_text_field(fields, "SourceLibraryName");
  record.library_path = read_text_field(fields, "LibraryPath");
  record.lib_reference = read_text_field(fields, "LibReference");
  record.database_table_name = read_text_field(fields, "DatabaseTableName");
  return record;
}

SchResult<RawFields> write_harness_layout_label(const HarnessLayoutLabel& record) {
  // The cast to unsigned covers both ends with one comparison: -1 becomes a huge number and fails
  // the test. These checks repeat the parse limits because the members can be assigned directly.
  if (static_cast<std::uint64_t>(record.orientation.value) > 3) {
    return std::unexpected(geometry_error("Orientation", kHarnessOrientationReason));
  }
  if (static_cast<std::uint64_t>(record.justification.value) > 8) {
    return std::unexpected(geometry_error("Justification", kJustificationReason));
  }
  if (static_cast<std::uint64_t>(record.alignment.value) > 2) {
    return std::unexpected(geometry_error("Alignment", kAlignmentReason));
  }
  if (static_cast<std::uint64_t>(record.component_kind.value) > 6) {
    return std::unexpected(geometry_error("ComponentKind", kKindReason));
  }
  // Font and text colour are held as 64-bit integers but stored in narrower forms, so a value that
  // does not fit is refused here instead of being cut short.
  if (auto ok = check_font_id("FontID", record.font_id.value); !ok) return platform::forward_error(ok);
  if (record.text_color.value < 0 || record.text_color.value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(geometry_error("TextColor", std::to_string(record.text_color.value)));
  }

  auto written = write_graphical_fields(record.graphical, 109);
  if (!written) return platform::forward_error(written);
  RawFields out = std::move(*written);
  // A parsed label gets only its changed fields rewritten; a new one has no stored fields to
  // preserve, so all are considered.
  const bool loaded = record.graphical.from_record;
  // Keys that are added follow the case found in the stored record, so an upper-case label gains
  // FONTID and not FontID.
  const bool upper = record.graphical.upper_case_keys;

  rewrite_integer_field(loaded, upper, out, "Orientation", record.orientation.value, record.orientation.value_as_read);
  rewrite_integer_field(loaded, upper, out, "Justification", record.justification.value,
                        record.justification.value_as_read);
  rewrite_integer_field(loaded, upper, out, "FontID", record.font_id.value, record.font_id.value_as_read);
  rewrite_bool_field(loaded, upper, out, "IsMirrored", record.is_mirrored.value, record.is_mirrored.value_as_read);
  write_text(record, out, "URL", record.url);
  // An alignment of 0 is stored as "0": an absent key would read back as 1.
  if (!loaded || changed(record.alignment)) {
    out.remove("Alignment");
    set_styled(out, upper, "Alignment", std::to_string(record.alignment.value));
  }
  rewrite_integer_field(loaded, upper, out, "TextColor", static_cast<std::int64_t>(record.text_color.value),
                        static_cast<std::int64_t>(record.text_color.value_as_read));
  rewrite_bool_field(loaded, upper, out, "ShowOnlyFirstLine", record.show_only_first_line.value,
                     record.show_only_first_line.value_as_read);
  // Works on a copy because the record is const and holds the text decoded. Both values are
  // encoded so that the comparison is made between stored forms; a text with a CR LF break,
  // "x\r\ny", goes out as "x~1y".
  TrackedText stored_text = record.text;
  stored_text.value = encode_multiline_text(record.text.value);
  stored_text.value_as_read = encode_multiline_text(record.text.value_as_read);
  write_text(record, out, "Text", stored_text);
  rewrite_bool_field(loaded, upper, out, "DesignatorLocked", record.designator_locked.value,
                     record.designator_locked.value_as_read);
  write_text(record, out, "VaultGUID", record.vault_guid);
  write_text(record, out, "ItemGUID", record.item_guid);
  write_text(record, out, "RevisionGUID", record.revision_guid);
  write_text(record, out, "DesignItemId", record.design_item_id);
  write_text(record, out, "SourceLibraryName", record.source_library_name);
  write_text(record, out, "LibraryPath", record.library_path);
  write_text(record, out, "LibReference", record.lib_reference);
  // Stored inverted: false writes "T" and true leaves the key out, which is what parsing reads
  // back as true.
  if (!loaded || changed(record.use_library_name)) {
    out.remove("NotUseLibraryName");
    if (!record.use_library_name.value) set_styled(out, upper, "NotUseLibraryName", "T");
  }
  write_text(record, out, "DatabaseTableName", record.database_table_name);
  rewrite_integer_field(loaded, upper, out, "ComponentKind", record.component_kind.value,
                        record.component_kind.value_as_read);
  // Runs last so that it sees every field. Parsed labels skip it and keep their stored order.
  if (!loaded) out = order_record_fields(false, out, kKindKeyOrder);
  return out;
}

}  // namespace norvex::sch
