#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "sch/fields/tracked_field.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// A record whose only typed part is its common fields: ImplementationList (RECORD 44) and
// ImplParams (RECORD 48).
struct ImplementationList {
  RecordCommon common;
};
using ImplParams = ImplementationList;

// The mapping tables of an implementation (RECORD 46) and one mapping entry (RECORD 47).
struct MapDefinerList {
  RecordCommon common;
};

struct MapDefiner {
  [[no_unique_address]] RecordCommon common;  // its texts take the room left at its end
  TrackedText interface_name;  // DesIntf
  std::vector<std::string> implementation_names;  // DesImp0, DesImp1, ...
  std::vector<std::string> implementation_names_as_read;
  bool des_imp_count_present = false;
  bool from_record = false;
};

// One data file of an implementation's model.
struct ModelDatafileEntry {
  TrackedText datafile;  // ModelDatafile{n}
  TrackedText entity;    // ModelDatafileEntity{n}
  TrackedText kind;      // ModelDatafileKind{n}
};
using ModelDatafileSnapshot = std::array<std::string, 3>;

// One model of a component (RECORD 45).
struct Implementation {
  [[no_unique_address]] RecordCommon common;  // its texts take the room left at its end
  TrackedText unique_id;
  TrackedText description;
  TrackedText model_name;
  TrackedText model_type;  // plain key only
  TrackedText model_location;
  std::vector<ModelDatafileEntry> datafiles;
  std::vector<ModelDatafileSnapshot> datafiles_as_read;
  bool datafile_count_present = false;
  // UseComponentLibrary, DatalinksLocked and DatabaseDatalinksLocked taken together.
  TrackedBool component_library;
  TrackedText model_vault_guid;
  TrackedText model_item_guid;
  TrackedText model_revision_guid;
  TrackedBool is_current;
  TrackedBool integrated_model;
  TrackedBool database_model;
  MapDefinerList map_definer_list;
  bool from_record = false;
};

inline constexpr std::int64_t kMaxDatafileCount = 32767;

// Counts read from a file never make a list longer than the record has fields: a larger count
// fails with "count cannot be allocated" instead of allocating without bound.
inline constexpr std::string_view kCountCannotBeAllocated = "count cannot be allocated";

SchResult<ImplementationList> parse_implementation_list(const RawFields& fields);
SchResult<Implementation> parse_implementation(const RawFields& fields);
// Writes RECORD 44, 46 or 48 (and the common part of 47). A new record carries no UniqueID; an
// OwnerPartId of exactly "0" is dropped.
RawFields write_common_only_record(const RecordCommon& common, std::uint8_t record_number);
SchResult<RawFields> write_implementation(const Implementation& record);

std::vector<ModelDatafileSnapshot> snapshot_model_datafiles(const std::vector<ModelDatafileEntry>& entries);
// The stored data-file keys whose index is at or above `count`, in stored order.
std::vector<std::string> stale_model_datafile_keys(const RawFields& fields, std::size_t count);

SchResult<MapDefinerList> parse_map_definer_list(const RawFields& fields);
SchResult<MapDefiner> parse_map_definer(const RawFields& fields);
RawFields write_map_definer(const MapDefiner& record);
void write_des_intf(RawFields& fields, const MapDefiner& record);
std::vector<std::string> stale_des_imp_keys(const RawFields& fields, std::size_t count);

}  // namespace norvex::sch
