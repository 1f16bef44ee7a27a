/*
 * Turns a column name into a position and a position into the row's text, so that code can work by
 * column name without a branch for each member.
 */
#include "refactor/field_map_row.hpp"

#include <algorithm>

namespace norvex::refactor {

namespace {

// Member pointers in the order of kFieldMapColumns, so that one table maps names to texts.
constexpr std::array<std::string FieldMapRow::*, kFieldMapColumnCount> kMembers = {
    &FieldMapRow::system_names,  &FieldMapRow::board,       &FieldMapRow::project,       &FieldMapRow::source_file,
    &FieldMapRow::object_kind,   &FieldMapRow::field,       &FieldMapRow::old_value,     &FieldMapRow::new_value,
    &FieldMapRow::resolved_name, &FieldMapRow::new_netname, &FieldMapRow::child_aliases, &FieldMapRow::review,
    &FieldMapRow::net_id,        &FieldMapRow::system_net_id, &FieldMapRow::object_uid,  &FieldMapRow::owner_uid};

}  // namespace

std::optional<std::size_t> field_map_column_index(std::string_view name) {
  const auto* it = std::find(kFieldMapColumns.begin(), kFieldMapColumns.end(), name);
  if (it == kFieldMapColumns.end()) return std::nullopt;
  // "system_names" gives 0 and "owner_uid" gives 15.
  return static_cast<std::size_t>(it - kFieldMapColumns.begin());
}

// The index is not checked; one from field_map_column_index is in range. As all members are
// strings, the compiler would not notice two swapped entries in kMembers.
std::string& field_map_column(FieldMapRow& row, std::size_t index) { return row.*kMembers[index]; }
const std::string& field_map_column(const FieldMapRow& row, std::size_t index) { return row.*kMembers[index]; }

}  // namespace norvex::refactor
