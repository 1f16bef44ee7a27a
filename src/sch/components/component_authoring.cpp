/*
 * Builds new schematic records in memory with their starting values, one function for each of five
 * kinds. Identifiers come from helpers that take the caller's state by reference, so the order of
 * the calls made on one state should be kept. None of the functions fails by itself, though they
 * share the result type of the readers.
 */
#include "sch/components/components_kinds.hpp"

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_identity.hpp"

namespace norvex::sch {
SchResult<ComponentRecord> author_component_record(std::uint64_t& state) {
  ComponentRecord record;
  record.graphical = new_record_common(state);
  set_fixed_color(record.graphical.color, 128);
  set_fixed_color(record.graphical.area_color, 11599871);
  record.part_count = tracked_narrow<std::int16_t>(1);
  record.current_part_id = tracked_narrow<std::int16_t>(1);
  record.display_mode_count = tracked_narrow<std::uint8_t>(1);
  record.part_id_locked = authored_flag(true);
  // The writer stores these two as their negations: false here becomes a true NotUseLibraryName
  // and NotUseDBTableName.
  record.use_library_name = authored_flag(false);
  record.use_db_table_name = authored_flag(false);
  for (const auto field : {ComponentLibraryField::LibReference, ComponentLibraryField::LibraryPath,
                           ComponentLibraryField::SourceLibraryName, ComponentLibraryField::SheetPartFileName,
                           ComponentLibraryField::TargetFileName}) {
    // LibraryPath and SheetPartFileName are kept among the extras, so this loop also gives the
    // record its extras.
    record.library_field(field) = TrackedText::from_text("*");
  }
  return record;
}

SchResult<SheetSymbolRecord> author_sheet_symbol_record(std::uint64_t& state) {
  SheetSymbolRecord record;
  record.common = new_authored_record_common(state);
  // Copied from the common part, so it must follow the line that makes it.
  record.unique_id_as_read = record.common.unique_id.value_or("$$$");
  record.x_size = authored_integer(80);
  record.y_size = authored_integer(50);
  record.color = authored_integer(128);
  record.area_color = authored_integer(8454016);
  record.is_solid = authored_flag(true);
  record.symbol_type_text = "Normal";
  record.sheet_name = new_text_item_record(SchRecordKind::SheetName, state);
  record.file_name = new_text_item_record(SchRecordKind::FileName, state);
  return record;
}

SchResult<SheetEntryRecord> author_sheet_entry_record(std::uint64_t& state) {
  SheetEntryRecord record;
  record.common = new_authored_record_common(state);
  record.unique_id = TrackedText::from_text(record.common.unique_id.value_or(""));
  record.name = TrackedText::from_text("0");
  record.text_style = TrackedText::from_text("Full");
  record.arrow_kind_text = TrackedText::from_text("Block & Triangle");
  record.color = authored_integer(128);
  record.area_color = authored_integer(8454143);
  record.text_color = authored_integer(128);
  record.text_font_id = authored_integer(1);
  return record;
}

SchResult<TemplateRecord> author_template_record(std::uint64_t& state) {
  TemplateRecord record;
  record.common = new_authored_record_common(state);
  // Cleared after the common part is made, so that whatever identifier the helper gave is gone.
  record.common.clear_unique_id();
  record.common.is_not_accessible = true;
  // Set with the value, so that the two agree from the start.
  record.common.is_not_accessible_as_read = true;
  record.file_name = TrackedText::from_text("*.dot");
  return record;
}

SchResult<ObjectDefinitionRecord> author_object_definition_record(std::uint64_t& state) {
  ObjectDefinitionRecord record;
  // No helper is used for this common part: both indices are set to -1, current and as read, and
  // the state serves only for the definition's own GUID.
  record.common.owner_index = -1;
  record.common.owner_index_as_read = -1;
  record.common.set_index_in_sheet_both(-1);
  record.object_definition_id = TrackedText::from_text(new_guid_text(state));
  record.use_db_table_name = authored_flag(true);
  record.use_library_name = authored_flag(true);
  return record;
}

}  // namespace norvex::sch
