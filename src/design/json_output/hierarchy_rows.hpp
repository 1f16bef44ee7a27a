#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row keeps the members it does not name as additional properties, written
// after its own members in ascending name order; a name equal to one of the row's own fails the
// write with "additional property collides with a known field". Maps of JSON values are written
// in ascending name order at their first level; objects inside their values keep their order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/json_members.hpp"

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

namespace hierarchy_rows_detail {
// A nullable index member: the integer, null, or nothing.
template <class Sink>
bool nullable_index(JsonObjectOut<Sink>& o, std::string_view name, const NullableIndex& index) {
  return !index || o.nullable_i64(name, *index);
}
template <class Sink>
bool map_list(JsonObjectOut<Sink>& o, std::string_view name, const std::vector<JsonMemberMap>& maps) {
  return o.key(name) && write_array(o.sink(), maps, [](Sink& s, const JsonMemberMap& m) { return write_json_map(s, m); });
}
}  // namespace hierarchy_rows_detail

template <class Sink>
bool write_json(Sink& sink, const HierarchyDocument& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.integer("sheet_index", r.sheet_index) && o.str("filename", r.filename) &&
         o.str("path", r.path) && o.boolean("is_top_level", r.is_top_level) && o.json_map("metadata", r.metadata) &&
         o.additional_properties(r.additional_properties, HierarchyDocument::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const HierarchySheetSymbol& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.integer("parent_sheet_index", r.parent_sheet_index) &&
         o.str("designator", r.designator) && o.str("child_filename", r.child_filename) &&
         o.member("child_sheet_indices",
                  [&](Sink& s) {
                    return write_array(s, r.child_sheet_indices, [](Sink& e, std::int64_t v) { return write_integer(e, v); });
                  }) &&
         (!r.repeat || o.json_map("repeat", *r.repeat)) && hierarchy_rows_detail::map_list(o, "entries", r.entries) &&
         o.json_map("metadata", r.metadata) &&
         o.additional_properties(r.additional_properties, HierarchySheetSymbol::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const HierarchyPathRecord& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && hierarchy_rows_detail::nullable_index(o, "source_sheet_index", r.source_sheet_index) &&
         hierarchy_rows_detail::nullable_index(o, "compiled_sheet_index", r.compiled_sheet_index) &&
         hierarchy_rows_detail::map_list(o, "levels", r.levels) &&
         o.additional_properties(r.additional_properties, HierarchyPathRecord::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const HierarchyChannel& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("sheet_symbol_id", r.sheet_symbol_id) &&
         o.integer("parent_sheet_index", r.parent_sheet_index) && o.integer("child_sheet_index", r.child_sheet_index) &&
         hierarchy_rows_detail::nullable_index(o, "compiled_child_sheet_index", r.compiled_child_sheet_index) &&
         o.integer("instance_index", r.instance_index) && o.omitted_str("channel_name", r.channel_name) &&
         o.str("hierarchy_path_id", r.hierarchy_path_id) &&
         o.additional_properties(r.additional_properties, HierarchyChannel::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const HierarchyLink& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("kind", r.kind) && o.json_map("parent", r.parent) &&
         o.json_map("child", r.child) && o.str("match_kind", r.match_kind) &&
         o.str("hierarchy_path_id", r.hierarchy_path_id) && o.json_map("metadata", r.metadata) &&
         o.additional_properties(r.additional_properties, HierarchyLink::kKnown) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const HarnessBundleLink& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("kind", "harness_bundle") && o.str("topology", r.topology) &&
         o.str("name", r.name) && o.json_map("parent", r.parent) && o.json_map("child", r.child) &&
         o.json_map("bundle", r.bundle) && o.str("match_kind", r.match_kind) && o.json_map("metadata", r.metadata) &&
         o.additional_properties(r.additional_properties, HarnessBundleLink::kKnown) && o.close();
}

// The document object; the design b0 writer puts it under "schematic_hierarchy".
template <class Sink>
bool write_json(Sink& sink, const SchematicHierarchy& h) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kSchematicHierarchySchema) && o.str("requested_scope", h.requested_scope) &&
         o.str("effective_scope", h.effective_scope) && o.list("documents", h.documents) &&
         o.list("sheet_symbols", h.sheet_symbols) && o.list("hierarchy_paths", h.hierarchy_paths) &&
         o.list("channels", h.channels) && o.list("links", h.links) &&
         (!h.harness_bundle_links || o.list("harness_bundle_links", *h.harness_bundle_links)) &&
         hierarchy_rows_detail::map_list(o, "unresolved", h.unresolved) && o.close();
}

}  // namespace norvex::design::json_output
