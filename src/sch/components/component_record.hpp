#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The library reference fields of a component, by kind index.
enum class ComponentLibraryField : std::size_t {
  LibReference = 0,
  LibraryPath = 1,
  SourceLibraryName = 2,
  DatabaseTableName = 3,
  SheetPartFileName = 4,
  TargetFileName = 5,
  AliasList = 6,
  DesignItemId = 7,
  VaultGUID = 8,
  ItemGUID = 9,
  RevisionGUID = 10,
  SymbolVaultGUID = 11,
  SymbolItemGUID = 12,
  SymbolRevisionGUID = 13,
  GenericComponentTemplateGUID = 14,
  KeyComponentUniqueId = 15,
};
inline constexpr std::size_t kComponentLibraryFieldCount = 16;
// The record key of each library reference field, in kind-index order.
std::string_view component_library_field_key(std::size_t kind_index);

// Resolved component kinds, as the design compiler shows them.
inline constexpr std::int64_t kComponentKindStandard = 0;
inline constexpr std::int64_t kComponentKindStandardNoBom = 5;
inline constexpr std::int64_t kComponentKindJumper = 6;
// STANDARD, MECHANICAL, GRAPHICAL, NET_TIE_BOM, NET_TIE_NO_BOM, STANDARD_NO_BOM, JUMPER.
std::string_view component_kind_name(std::int64_t kind);

// One custom display-mode name (CustomDisplayModeName{index}).
struct DisplayModeName {
  std::size_t index = 0;
  TrackedText text;
};

// The parts of a component that most components leave unset: the library reference fields
// other than LibReference, SourceLibraryName, TargetFileName and DesignItemId, the custom
// display-mode names, and the less used integers.
struct ComponentExtras {
  // The library reference fields held here, in kind-index order.
  std::array<CompactTrackedText, 12> library_fields;
  std::vector<DisplayModeName> display_mode_names;
  TrackedInteger component_kind;
  TrackedInteger display_mode;
  TrackedInteger pin_color;
  // The UniqueID as read under its plain key ("" when absent), where it differs from the
  // identifier as read that the graphical part keeps: a stored "%UTF8%" twin or an escaped pipe.
  OptionalText plain_unique_id_as_read;
};
// Whether every part is as a component without any of them has it.
bool component_extras_are_default(const ComponentExtras& extras);

// The head record of a placed part or a library symbol (RECORD 1).
//
// A document holds a component per placed part, so the record keeps inline only what nearly
// every component stores; the rest lives in one block that exists only when a part of it
// differs from its default.
struct ComponentRecord {
  GraphicalCommon graphical;
  // LibReference, SourceLibraryName, TargetFileName and DesignItemId, in that order; the twin
  // flag of each is `utf8_present`. The other library fields are among the extras.
  std::array<CompactTrackedText, 4> main_library_fields;
  // The two flags after it take the room the description leaves at its end.
  [[no_unique_address]] CompactTrackedText description;
  TrackedFlag is_mirrored;
  TrackedFlag show_hidden_fields;
  // The reader keeps these within 0 to 3, an unsigned byte and three signed shorts; a flag
  // takes the room each short leaves at its end.
  TrackedByte orientation;
  TrackedByte display_mode_count;
  [[no_unique_address]] TrackedShort part_count;
  TrackedFlag show_hidden_pins;
  [[no_unique_address]] TrackedShort current_part_id;
  TrackedFlag display_field_names;
  [[no_unique_address]] TrackedShort all_pin_count;
  TrackedFlag designator_locked;
  TrackedFlag part_id_locked;
  TrackedFlag pins_moveable;
  TrackedFlag overide_colors;
  TrackedFlag use_library_name;  // stored negated as NotUseLibraryName
  TrackedFlag use_db_table_name;  // stored negated as NotUseDBTableName
  TrackedFlag has_only_current_part_info;
  // SourceLibraryName was stored joined with the table name ("Parts.DbLib/Resistors").
  bool library_name_split = false;

  // A library reference field; asking a record for one of the extras to change makes them.
  CompactTrackedText& library_field(ComponentLibraryField field);
  const CompactTrackedText& library_field(ComponentLibraryField field) const;
  // The UniqueID as read under its plain key, which the writer compares the current identifier
  // with; "" when the record stored none.
  std::string_view unique_id_as_read() const;
  // The rarely used parts: the record's own when it has them, the defaults otherwise.
  const ComponentExtras& extras() const;
  // The record's own rarely used parts, made from the defaults first when it has none.
  ComponentExtras& edit_extras();
  // Holds `extras` out of line unless every part of it is at its default.
  void set_extras(ComponentExtras extras);

 private:
  OutOfLine<ComponentExtras> extras_;
};

// A document holds a component per placed part: a change that grows one should be a choice.
static_assert(sizeof(ComponentRecord) <= 328);

SchResult<ComponentRecord> parse_component_record(RawFields fields);
// Writing cannot fail.
RawFields write_component_record(const ComponentRecord& record);

// Trims LibReference and DesignItemId, brings AliasList to its normal form and splits a
// SourceLibraryName at ".DBLIB/"; changes the texts and their values as read alike. True when
// SourceLibraryName was split.
bool normalize_component_library_fields(ComponentRecord& record);
// Pieces cut at ",", empty ones dropped, sorted byte-wise, repeats dropped, joined with ",".
std::string normalize_alias_list(std::string_view text);

std::string_view component_lib_reference(const ComponentRecord& record);
std::string_view component_design_item_id(const ComponentRecord& record);
std::string_view component_source_library_name(const ComponentRecord& record);
std::string_view component_template_guid(const ComponentRecord& record);

}  // namespace norvex::sch
