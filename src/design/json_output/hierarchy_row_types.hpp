#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row keeps the members it does not name as additional properties, written
// after its own members in ascending name order; a name equal to one of the row's own fails the
// write with "additional property collides with a known field". Maps of JSON values are written
// in ascending name order at their first level; objects inside their values keep their order.
// The types alone, for the stages that build and read them; hierarchy_rows.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/member_maps.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kSchematicHierarchySchema = "norvex_tembly.schematic_hierarchy.a1";

// An index with three states: absent (the member is left out), null, or a value.
using NullableIndex = std::optional<std::optional<std::int64_t>>;

struct HierarchyDocument {
  static constexpr std::string_view kKnown[] = {"sheet_index", "filename", "path", "is_top_level", "metadata"};
  std::int64_t sheet_index = 0;
  std::string filename;
  std::string path;
  bool is_top_level = false;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyDocument&) const = default;
};

struct HierarchySheetSymbol {
  static constexpr std::string_view kKnown[] = {"id",      "parent_sheet_index", "designator", "child_filename",
                                                "child_sheet_indices", "repeat", "entries",    "metadata"};
  std::string id;
  std::int64_t parent_sheet_index = 0;
  std::string designator;
  std::string child_filename;
  std::vector<std::int64_t> child_sheet_indices;
  std::optional<JsonMemberMap> repeat;  // left out when the symbol has no repeat description
  std::vector<JsonMemberMap> entries;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchySheetSymbol&) const = default;
};

struct HierarchyPathRecord {
  static constexpr std::string_view kKnown[] = {"id", "source_sheet_index", "compiled_sheet_index", "levels"};
  std::string id;
  NullableIndex source_sheet_index;
  NullableIndex compiled_sheet_index;
  std::vector<JsonMemberMap> levels;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyPathRecord&) const = default;
};

struct HierarchyChannel {
  static constexpr std::string_view kKnown[] = {"id",           "sheet_symbol_id",           "parent_sheet_index",
                                                "child_sheet_index", "compiled_child_sheet_index", "instance_index",
                                                "channel_name", "hierarchy_path_id"};
  std::string id;
  std::string sheet_symbol_id;
  std::int64_t parent_sheet_index = 0;
  std::int64_t child_sheet_index = 0;
  NullableIndex compiled_child_sheet_index;
  std::int64_t instance_index = 0;
  std::optional<std::string> channel_name;  // left out when the channel has no name
  std::string hierarchy_path_id;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyChannel&) const = default;
};

struct HierarchyLink {
  static constexpr std::string_view kKnown[] = {"id",         "kind",              "parent",  "child",
                                                "match_kind", "hierarchy_path_id", "metadata"};
  std::string id;
  std::string kind;
  JsonMemberMap parent;
  JsonMemberMap child;
  std::string match_kind;
  std::string hierarchy_path_id;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyLink&) const = default;
};

// Its "kind" is always "harness_bundle".
struct HarnessBundleLink {
  static constexpr std::string_view kKnown[] = {"id",    "kind",   "topology",   "name",    "parent",
                                                "child", "bundle", "match_kind", "metadata"};
  std::string id;
  std::string topology;
  std::string name;
  JsonMemberMap parent;
  JsonMemberMap child;
  JsonMemberMap bundle;
  std::string match_kind;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HarnessBundleLink&) const = default;
};

struct SchematicHierarchy {
  std::string requested_scope;
  std::string effective_scope;
  std::vector<HierarchyDocument> documents;
  std::vector<HierarchySheetSymbol> sheet_symbols;
  std::vector<HierarchyPathRecord> hierarchy_paths;
  std::vector<HierarchyChannel> channels;
  std::vector<HierarchyLink> links;
  std::optional<std::vector<HarnessBundleLink>> harness_bundle_links;  // left out when absent
  std::vector<JsonMemberMap> unresolved;
  bool operator==(const SchematicHierarchy&) const = default;
};

}  // namespace norvex::design::json_output
