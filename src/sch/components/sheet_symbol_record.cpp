/*
 * Turns the raw fields of a sheet symbol into typed members and back, with the aim that an
 * unchanged record is written as it was stored. Parsing keeps the value as read beside the current
 * one, and writing starts from the common fields and compares the two to decide which keys to
 * touch. A record that did not come from parsing has from_record false, which forces its values
 * out and puts the keys in a fixed order. The line width is checked in both directions.
 */
#include "sch/components/sheet_symbol_record.hpp"

#include <array>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The position in this list is the type value, so the order must stay in step with the numbers
// that parsing assigns.
constexpr std::array<std::string_view, 3> kSymbolTypeNames = {"Normal", "Device Sheet", "Design Item"};
// Held as the identifier when UniqueID is absent or empty. Reading and writing both map to it, so
// such a record does not look changed.
constexpr std::string_view kNoUniqueId = "$$$";

// Applied to new records only; a parsed record keeps the order it was stored in.
constexpr std::array<std::string_view, 28> kSheetSymbolKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "XSize", "XSize_Frac",
    "YSize", "YSize_Frac", "LineWidth", "Color", "AreaColor", "IsSolid", "ShowHiddenFields", "UniqueID",
    "SymbolType", "DesignItemId", "SourceLibraryName", "VaultGUID", "ItemGUID", "RevisionGUID", "RevisionName"};

std::string current_unique_id(const SheetSymbolRecord& record) {
  const auto& id = record.common.unique_id;
  return id && !id->empty() ? std::string(*id) : std::string(kNoUniqueId);
}

}  // namespace

std::string_view sheet_symbol_type_name(std::int64_t value) {
  // An unknown value is named "Normal" instead of failing, so a type of 7 would be written like
  // type 0.
  if (value < 0 || value > 2) return kSymbolTypeNames[0];
  return kSymbolTypeNames[static_cast<std::size_t>(value)];
}

SchResult<SheetSymbolRecord> parse_sheet_symbol_record(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  SheetSymbolRecord record;
  auto location = parse_location_fields(fields);
  if (!location) return platform::forward_error(location);
  record.location = location->location;
  record.location_as_read = location->location;
  for (int i = 0; i < 4; ++i) record.location_present[i] = location->present[i];

  const TrackedText type_text = read_text_field(fields, "SymbolType");
  // Type 0 covers "Normal", a missing key and any unknown text alike.
  std::int64_t type = 0;
  if (core::eq_ignore_case(type_text.value, kSymbolTypeNames[1])) {
    type = 1;
  } else if (core::eq_ignore_case(type_text.value, kSymbolTypeNames[2])) {
    type = 2;
  }
  record.symbol_type = TrackedInteger{type, type, type_text.present};
  record.symbol_type_text = std::string(sheet_symbol_type_name(type));

  record.line_width = read_i64_field(fields, "LineWidth");
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);

  const auto stored_id = fields.get("UniqueID");
  // True for a stored but empty UniqueID too, which lets the writer tell an empty key from a
  // missing one when both give the same placeholder.
  record.unique_id_stored = stored_id.has_value();
  record.unique_id_as_read = stored_id && !stored_id->empty() ? std::string(*stored_id) : std::string(kNoUniqueId);

  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // Must follow the assignment of common, which would otherwise overwrite the identifier set here.
  record.common.set_unique_id(record.unique_id_as_read);

  record.x_size = read_i64_field(fields, "XSize");
  record.x_size_frac = read_i64_field(fields, "XSize_Frac");
  record.y_size = read_i64_field(fields, "YSize");
  record.y_size_frac = read_i64_field(fields, "YSize_Frac");
  record.color = read_u32_field(fields, "Color");
  record.area_color = read_u32_field(fields, "AreaColor");
  record.is_solid = read_bool_field(fields, "IsSolid");
  record.show_hidden_fields = read_bool_field(fields, "ShowHiddenFields");
  record.design_item_id = read_text_field(fields, "DesignItemId");
  record.source_library_name = read_text_field(fields, "SourceLibraryName");
  record.vault_guid = read_text_field(fields, "VaultGUID");
  record.item_guid = read_text_field(fields, "ItemGUID");
  record.revision_guid = read_text_field(fields, "RevisionGUID");
  record.revision_name = read_text_field(fields, "RevisionName");
  record.from_record = true;
  return record;
}

void write_fraction_field(RawFields& fields, std::string_view key, const TrackedInteger& value, bool forced) {
  // A fraction read as 500000 and now 0 has its key removed; one that was absent and is still 0 is
  // left alone unless forced. Every other case sets the key, including a non-zero value that has
  // not changed.
  if (value.value == 0 && (value.value_as_read != 0 || !value.present)) {
    if (forced || value.value_as_read != 0) fields.remove(key);
    return;
  }
  fields.set(key, std::to_string(value.value));
}

SchResult<RawFields> write_sheet_symbol_record(const SheetSymbolRecord& record) {
  // Members can be changed freely after parsing, so the range is checked again before any output
  // is built.
  if (auto ok = check_through("LineWidth", record.line_width.value, 3); !ok) return platform::forward_error(ok);
  const bool force = !record.from_record;
  RawFields out = write_record_common(record.common, 15);

  const std::string unique_id = current_unique_id(record);
  // Three cases: a new or changed identifier is written, an unchanged stored one is put back, and
  // one that was never stored stays out, so the placeholder does not leak into a parsed record's
  // output.
  if (force || unique_id != record.unique_id_as_read) {
    out.set(std::string("UniqueID"), unique_id);
  } else if (record.unique_id_stored) {
    // Takes the text from the kept fields and not from the record, so an identifier stored as
    // empty goes back empty and not as the placeholder.
    out.set(std::string("UniqueID"), std::string(record.common.kept_fields.get("UniqueID").value_or("")));
  } else {
    out.remove("UniqueID");
  }

  write_location_fields(out, record.location, record.location_as_read, record.location_present, force);
  write_integer_field(out, "XSize", record.x_size, force);
  write_fraction_field(out, "XSize_Frac", record.x_size_frac, force);
  write_integer_field(out, "YSize", record.y_size, force);
  write_fraction_field(out, "YSize_Frac", record.y_size_frac, force);
  write_integer_field(out, "LineWidth", record.line_width, force);
  if (auto ok = write_u32_field(out, "Color", record.color, force); !ok) return platform::forward_error(ok);
  if (auto ok = write_u32_field(out, "AreaColor", record.area_color, force); !ok) return platform::forward_error(ok);
  write_bool_field(out, "IsSolid", record.is_solid, force);
  write_bool_field(out, "ShowHiddenFields", record.show_hidden_fields, force);
  // Names are compared, not texts as stored. "DEVICE SHEET" was read as 1, both names are "Device
  // Sheet", and the stored spelling stays.
  write_utf8_twin(out, "SymbolType", sheet_symbol_type_name(record.symbol_type.value),
                  sheet_symbol_type_name(record.symbol_type.value_as_read), force);
  for (const auto& [key, text] :
       {std::pair<std::string_view, const TrackedText*>{"DesignItemId", &record.design_item_id},
        {"SourceLibraryName", &record.source_library_name},
        {"VaultGUID", &record.vault_guid},
        {"ItemGUID", &record.item_guid},
        {"RevisionGUID", &record.revision_guid},
        {"RevisionName", &record.revision_name}}) {
    write_utf8_twin(out, key, text->value, text->value_as_read, force);
  }
  // These keys are dropped from parsed and new records alike, even when nothing else changed.
  for (std::string_view key : {"Transparent", "LineStyle", "LineStyleExt"}) out.remove(key);
  if (force) out = reorder_fields(out, kSheetSymbolKeyOrder);
  return out;
}

}  // namespace norvex::sch
