#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row keeps the members it does not name as additional properties, written
// after its own members in ascending name order; a name equal to one of the row's own fails the
// write with "additional property collides with a known field". Maps of JSON values are written
// in ascending name order at their first level; objects inside their values keep their order.
// Each row's members are described once below, for its writer (hierarchy_rows.hpp) and its
// reader (json_input/hierarchy_readers.hpp) alike. The types and their descriptions alone, for
// the stages that build and read them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/member_maps.hpp"
#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kSchematicHierarchySchema = "norvex_tembly.schematic_hierarchy.a1";

// An index with three states: absent (the member is left out), null, or a value.
using NullableIndex = std::optional<std::optional<std::int64_t>>;

struct HierarchyDocument {
  std::int64_t sheet_index = 0;
  std::string filename;
  std::string path;
  bool is_top_level = false;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyDocument&) const = default;
};

struct HierarchySheetSymbol {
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
  std::string id;
  NullableIndex source_sheet_index;
  NullableIndex compiled_sheet_index;
  std::vector<JsonMemberMap> levels;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyPathRecord&) const = default;
};

struct HierarchyChannel {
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

// A nullable index that is present is an integer or null; any other value is refused as neither.
inline constexpr std::string_view kNullableIndexForm = "NullableInt64";

constexpr auto describe(RowOf<HierarchyDocument>) {
  using R = HierarchyDocument;
  return row_fields("HierarchyDocument", field("sheet_index", &R::sheet_index), field("filename", &R::filename),
                    field("path", &R::path), field("is_top_level", &R::is_top_level), field("metadata", &R::metadata),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchySheetSymbol>) {
  using R = HierarchySheetSymbol;
  return row_fields("HierarchySheetSymbol", field("id", &R::id), field("parent_sheet_index", &R::parent_sheet_index),
                    field("designator", &R::designator), field("child_filename", &R::child_filename),
                    field("child_sheet_indices", &R::child_sheet_indices), omitted("repeat", &R::repeat),
                    field("entries", &R::entries), field("metadata", &R::metadata),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyPathRecord>) {
  using R = HierarchyPathRecord;
  return row_fields("HierarchyPathRecord", field("id", &R::id),
                    omitted_nullable("source_sheet_index", &R::source_sheet_index, kNullableIndexForm),
                    omitted_nullable("compiled_sheet_index", &R::compiled_sheet_index, kNullableIndexForm),
                    field("levels", &R::levels), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyChannel>) {
  using R = HierarchyChannel;
  return row_fields("HierarchyChannel", field("id", &R::id), field("sheet_symbol_id", &R::sheet_symbol_id),
                    field("parent_sheet_index", &R::parent_sheet_index),
                    field("child_sheet_index", &R::child_sheet_index),
                    omitted_nullable("compiled_child_sheet_index", &R::compiled_child_sheet_index, kNullableIndexForm),
                    field("instance_index", &R::instance_index), omitted("channel_name", &R::channel_name),
                    field("hierarchy_path_id", &R::hierarchy_path_id), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyLink>) {
  using R = HierarchyLink;
  return row_fields("HierarchyLink", field("id", &R::id), field("kind", &R::kind), field("parent", &R::parent),
                    field("child", &R::child), field("match_kind", &R::match_kind),
                    field("hierarchy_path_id", &R::hierarchy_path_id), field("metadata", &R::metadata),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HarnessBundleLink>) {
  using R = HarnessBundleLink;
  return row_fields("HarnessBundleLink", field("id", &R::id), constant("kind", "harness_bundle"),
                    field("topology", &R::topology), field("name", &R::name), field("parent", &R::parent),
                    field("child", &R::child), field("bundle", &R::bundle), field("match_kind", &R::match_kind),
                    field("metadata", &R::metadata), extra(&R::additional_properties));
}
// The document object; the design b0 writer puts it under "schematic_hierarchy".
constexpr auto describe(RowOf<SchematicHierarchy>) {
  using R = SchematicHierarchy;
  return row_fields("SchematicHierarchy", constant("schema", kSchematicHierarchySchema),
                    field("requested_scope", &R::requested_scope), field("effective_scope", &R::effective_scope),
                    field("documents", &R::documents), field("sheet_symbols", &R::sheet_symbols),
                    field("hierarchy_paths", &R::hierarchy_paths), field("channels", &R::channels),
                    field("links", &R::links), omitted("harness_bundle_links", &R::harness_bundle_links),
                    field("unresolved", &R::unresolved));
}

}  // namespace norvex::design::json_output
