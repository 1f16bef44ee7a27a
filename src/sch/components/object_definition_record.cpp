/*
 * Converts the fields of record 129 to an ObjectDefinitionRecord and back. Parsing trims the
 * input, reads the common part, clears what this kind does not carry, and stores each value next
 * to its as-read copy. Writing starts from the kept stored fields and, for a record that was
 * parsed, touches a key only where value and as-read copy differ, so unedited spellings survive. A
 * new record has no stored fields to follow, so its non-default values are written and then put
 * into a fixed order.
 */
#include "sch/components/object_definition_record.hpp"

#include <array>
#include <string>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Used only for new records; parsed ones keep their stored order. Text keys that can have a %UTF8%
// twin are followed directly by it, so either form lands in the same place.
constexpr std::array<std::string_view, 34> kObjectDefinitionKeyOrder = {
    "RECORD", "ObjectDefinitionId", "%UTF8%ObjectDefinitionId", "ObjectDefinitionHash",
    "%UTF8%ObjectDefinitionHash", "DatabaseTableName", "%UTF8%DatabaseTableName", "DesignItemId",
    "%UTF8%DesignItemId", "ItemGUID", "%UTF8%ItemGUID", "LibraryPath", "%UTF8%LibraryPath", "LibReference",
    "%UTF8%LibReference", "RevisionGUID", "%UTF8%RevisionGUID", "SourceLibraryName", "%UTF8%SourceLibraryName",
    "TargetFileName", "%UTF8%TargetFileName", "NotUseDBTableName", "NotUseLibraryName", "VaultGUID",
    "%UTF8%VaultGUID", "OwnerIndex", "IsNotAccesible", "OwnerIndexAdditionalList", "IndexInSheet", "IgnoreOnLoad",
    "WiringDiagramOriginUniqueId", "%UTF8%WiringDiagramOriginUniqueId", "IsSchematicBlockObject",
    "UniqueIDInReuseBlock"};

// A missing key and an unrecognised value both give false, but the last member tells them apart:
// "Y" is present, an absent key is not. The value doubles as its as-read copy, so parsing alone
// never counts as a change.
TrackedBool read_lenient_flag(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  bool value = false;
  if (text) {
    const std::string upper = core::ascii_upper(*text);
    value = upper == "T" || upper == "1" || upper == "TRUE";
  }
  return TrackedBool{value, value, text.has_value()};
}


// Text rule: the twin goes, the key is set in place or added in the record's key style.
void write_definition_text(const ObjectDefinitionRecord& record, RawFields& out, std::string_view key,
                const TrackedText& text) {
  // For a parsed record, unchanged text leaves both the key and its twin exactly as stored.
  if (record.from_record && !changed(text)) return;
  if (!text.value.empty()) {
    // Without this the twin would go on carrying the old text beside the new value.
    out.remove(twin_field_key(key));
    set_styled(out, record.upper_case_keys, key, text.value.str());
  } else if (changed(text)) {
    // Text that was emptied loses its key. Text that is empty and unchanged, as in a new record,
    // needs no action.
    remove_text_key(out, key);
  }
}

// False is stored as absence, so clearing a flag removes its key. The early return keeps the
// stored spelling: an unchanged "TRUE" stays "TRUE", while a flag newly set becomes "T".
void write_flag(const ObjectDefinitionRecord& record, RawFields& out, std::string_view key, bool value,
                bool value_as_read) {
  if (record.from_record && value == value_as_read) return;
  if (value) {
    set_styled(out, record.upper_case_keys, key, "T");
  } else {
    out.remove(key);
  }
}

// Zero is stored as absence, like a cleared flag: an OwnerIndex changed from 5 to 0 loses its key,
// and one changed to -1 is written as "-1".
void write_integer(const ObjectDefinitionRecord& record, RawFields& out, std::string_view key, std::int64_t value,
                   std::int64_t value_as_read) {
  if (record.from_record && value == value_as_read) return;
  if (value != 0) {
    set_styled(out, record.upper_case_keys, key, std::to_string(value));
  } else {
    out.remove(key);
  }
}

}  // namespace

// The common fields are the only source of failure here. Flags and texts that are missing or
// unrecognised take a default instead.
SchResult<ObjectDefinitionRecord> parse_object_definition_record(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  ObjectDefinitionRecord record;
  record.upper_case_keys = detect_upper_case_keys(fields, true);
  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // This kind has no owner part, lock or UniqueID. Current and as-read values are cleared
  // together, so the record shows no difference that a caller could take for an edit.
  record.common.set_owner_part_id_both(std::nullopt);
  record.common.set_owner_part_display_mode_both(std::nullopt);
  record.common.unique_id.reset();
  record.common.graphically_locked = false;
  record.common.graphically_locked_as_read = false;
  // A missing index counts as 0 on both sides. This matches the fallback in the writer, so an
  // unedited record does not gain the key.
  if (!fields.contains("IndexInSheet")) {
    record.common.set_index_in_sheet_both(0);
  }

  // The keys say "not use" while the record holds the opposite, so a missing key means the name is
  // used.
  record.use_db_table_name = negated(read_lenient_flag(fields, "NotUseDBTableName"));
  record.use_library_name = negated(read_lenient_flag(fields, "NotUseLibraryName"));
  // Replaces what the common parser read, so this flag follows the same lenient rule as the
  // others.
  const TrackedBool not_accessible = read_lenient_flag(fields, "IsNotAccesible");
  record.common.is_not_accessible = not_accessible.value;
  record.common.is_not_accessible_as_read = not_accessible.value;

  record.object_definition_id = read_text_field(fields, "ObjectDefinitionId");
  record.object_definition_hash = read_text_field(fields, "ObjectDefinitionHash");
  record.database_table_name = read_text_field(fields, "DatabaseTableName");
  record.design_item_id = read_text_field(fields, "DesignItemId");
  record.item_guid = read_text_field(fields, "ItemGUID");
  record.library_path = read_text_field(fields, "LibraryPath");
  record.lib_reference = read_text_field(fields, "LibReference");
  record.revision_guid = read_text_field(fields, "RevisionGUID");
  record.source_library_name = read_text_field(fields, "SourceLibraryName");
  record.target_file_name = read_text_field(fields, "TargetFileName");
  record.vault_guid = read_text_field(fields, "VaultGUID");
  record.owner_index_additional_list = read_lenient_flag(fields, "OwnerIndexAdditionalList");
  record.ignore_on_load = read_lenient_flag(fields, "IgnoreOnLoad");
  record.wiring_diagram_origin_unique_id = read_text_field(fields, "WiringDiagramOriginUniqueId");
  record.is_schematic_block_object = read_lenient_flag(fields, "IsSchematicBlockObject");
  record.unique_id_in_reuse_block = read_raw_text_field(fields, "UniqueIDInReuseBlock");
  record.from_record = true;
  return record;
}

// Begins with the stored fields, so keys that nothing below handles are carried over unchanged.
RawFields write_object_definition_record(const ObjectDefinitionRecord& record) {
  RawFields out = record.common.kept_fields;
  out.set(std::string("RECORD"), std::string("129"));
  for (const auto& [key, text] : {std::pair<std::string_view, const TrackedText*>{
                                      "ObjectDefinitionId", &record.object_definition_id},
                                  {"ObjectDefinitionHash", &record.object_definition_hash},
                                  {"DatabaseTableName", &record.database_table_name},
                                  {"DesignItemId", &record.design_item_id},
                                  {"ItemGUID", &record.item_guid},
                                  {"LibraryPath", &record.library_path},
                                  {"LibReference", &record.lib_reference},
                                  {"RevisionGUID", &record.revision_guid},
                                  {"SourceLibraryName", &record.source_library_name},
                                  {"TargetFileName", &record.target_file_name}}) {
    write_definition_text(record, out, key, *text);
  }
  // Both the value and its as-read copy are turned back to the stored sense. With "TRUE" stored,
  // use_db_table_name is false; setting it to true makes the written value false, and the key is
  // removed.
  write_flag(record, out, "NotUseDBTableName", !record.use_db_table_name.value,
             !record.use_db_table_name.value_as_read);
  write_flag(record, out, "NotUseLibraryName", !record.use_library_name.value,
             !record.use_library_name.value_as_read);
  write_definition_text(record, out, "VaultGUID", record.vault_guid);
  write_integer(record, out, "OwnerIndex", record.common.owner_index, record.common.owner_index_as_read);
  write_flag(record, out, "IsNotAccesible", record.common.is_not_accessible, record.common.is_not_accessible_as_read);
  write_flag(record, out, "OwnerIndexAdditionalList", record.owner_index_additional_list.value,
             record.owner_index_additional_list.value_as_read);
  // An unset index is treated as 0 and therefore writes no key; -1 is written.
  write_integer(record, out, "IndexInSheet", record.common.index_in_sheet().value_or(0),
                record.common.index_in_sheet_as_read().value_or(0));
  write_flag(record, out, "IgnoreOnLoad", record.ignore_on_load.value, record.ignore_on_load.value_as_read);
  write_definition_text(record, out, "WiringDiagramOriginUniqueId", record.wiring_diagram_origin_unique_id);
  write_flag(record, out, "IsSchematicBlockObject", record.is_schematic_block_object.value,
             record.is_schematic_block_object.value_as_read);
  write_text_field(out, "UniqueIDInReuseBlock", record.unique_id_in_reuse_block, !record.from_record);
  // Clearing these members while parsing does not remove their keys from the kept fields, so they
  // are removed here. The twin of UniqueID is a separate key and needs its own entry.
  for (std::string_view key : {"OwnerPartId", "OwnerPartDisplayMode", "SelectionMemory", "UnionIndex",
                               "GraphicallyLocked", "UniqueID", "%UTF8%UniqueID"}) {
    out.remove(key);
  }
  // Reordering a parsed record would break the unchanged round trip.
  if (!record.from_record) out = reorder_fields(out, kObjectDefinitionKeyOrder);
  return out;
}

}  // namespace norvex::sch
