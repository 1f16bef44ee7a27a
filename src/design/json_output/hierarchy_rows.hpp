#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row keeps the members it does not name as additional properties, written
// after its own members in ascending name order; a name equal to one of the row's own fails the
// write with "additional property collides with a known field". Maps of JSON values are written
// in ascending name order at their first level; objects inside their values keep their order.
// The writers alone; the types are in hierarchy_row_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/hierarchy_row_types.hpp"
#include "design/json_output/json_members.hpp"

namespace norvex::design::json_output {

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
