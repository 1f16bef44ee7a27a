#pragma once

#include <cstdint>

#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// An object definition of a document's ObjectDefinitions stream (RECORD 129): an identifier,
// a hash and the library link of the definition. It has no location, owner part or UniqueID.
struct ObjectDefinitionRecord {
  RecordCommon common;
  TrackedText object_definition_id;
  TrackedText object_definition_hash;
  TrackedText database_table_name;
  TrackedText design_item_id;
  TrackedText item_guid;
  TrackedText library_path;
  TrackedText lib_reference;
  TrackedText revision_guid;
  TrackedText source_library_name;
  TrackedText target_file_name;
  TrackedText vault_guid;
  TrackedText wiring_diagram_origin_unique_id;
  TrackedText unique_id_in_reuse_block;  // plain key only
  TrackedBool use_db_table_name;         // stored negated as NotUseDBTableName
  TrackedBool use_library_name;          // stored negated as NotUseLibraryName
  TrackedBool owner_index_additional_list;
  TrackedBool ignore_on_load;
  TrackedBool is_schematic_block_object;
  bool from_record = false;
  bool upper_case_keys = false;
};

// Flags of this kind read true for "T", "1" and "TRUE" in any ASCII case.
SchResult<ObjectDefinitionRecord> parse_object_definition_record(const RawFields& fields);
// Writing cannot fail.
RawFields write_object_definition_record(const ObjectDefinitionRecord& record);

}  // namespace norvex::sch
