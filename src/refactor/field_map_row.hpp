#pragma once

// One row of a field map or of an object template: sixteen texts, each named as its CSV
// column. The eleven execution columns carry what the refactor acts on; the five template
// columns are context for the person who fills in a template and are ignored by a field map.
// The empty text is a value not given.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norvex::refactor {

struct FieldMapRow {
  std::string system_names;
  std::string board;
  std::string project;
  std::string source_file;
  std::string object_kind;
  std::string field;
  std::string old_value;
  std::string new_value;
  std::string resolved_name;
  std::string new_netname;
  std::string child_aliases;
  std::string review;
  std::string net_id;
  std::string system_net_id;
  std::string object_uid;
  std::string owner_uid;

  bool operator==(const FieldMapRow&) const = default;
};

inline constexpr std::size_t kFieldMapColumnCount = 16;

// The column names in row order.
inline constexpr std::array<std::string_view, kFieldMapColumnCount> kFieldMapColumns = {
    "system_names", "board",         "project", "source_file", "object_kind",   "field",
    "old_value",    "new_value",     "resolved_name", "new_netname", "child_aliases", "review",
    "net_id",       "system_net_id", "object_uid",    "owner_uid"};

// The execution columns, in the order their presence is checked.
inline constexpr std::array<std::string_view, 11> kFieldMapExecutionColumns = {
    "project",       "source_file", "object_kind", "field",      "old_value", "new_value",
    "resolved_name", "new_netname", "net_id",      "object_uid", "owner_uid"};

// The position of a column name among the sixteen, compared by exact bytes.
std::optional<std::size_t> field_map_column_index(std::string_view name);

// The text of the row under the column at `index` (below kFieldMapColumnCount).
std::string& field_map_column(FieldMapRow& row, std::size_t index);
const std::string& field_map_column(const FieldMapRow& row, std::size_t index);

}  // namespace norvex::refactor
