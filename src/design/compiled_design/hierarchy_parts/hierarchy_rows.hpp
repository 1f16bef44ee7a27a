#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/compiled_design/hierarchy_parts/hierarchy_context.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

// The row arrays of the schematic hierarchy document built from the shared context, in either
// form (JsonValueRows or TypedRows); each row is counted into the document's size as it is
// appended.

template <class Form>
using ChannelRows = HierarchyRows<Form, json_output::HierarchyChannel>;
template <class Form>
using LinkRows = HierarchyRows<Form, json_output::HierarchyLink>;
template <class Form>
using BundleLinkRows = HierarchyRows<Form, json_output::HarnessBundleLink>;
template <class Form>
using UnresolvedRows = HierarchyRows<Form, json_output::JsonMemberMap>;

// One row per channel instance (a sheet placed more than once), in path order.
template <class Form>
DesignResult<ChannelRows<Form>> build_hierarchy_channels(HierarchyBuildContext& context,
                                                         const HierarchyPathIndex& path_index);

// One row per net that links a sheet entry of a parent sheet with the port of its child sheet,
// in hierarchical designs only.
template <class Form>
DesignResult<LinkRows<Form>> build_hierarchy_links(HierarchyBuildContext& context, const HierarchyPathIndex& path_index);

// The first net item on the document of one of the two kinds, when no other item has both.
const CompiledNetItem* find_unique_link_item(const std::vector<CompiledNetItem>& items, std::string_view document_id,
                                             std::string_view kind_a, std::string_view kind_b);

// One row per continuation of a signal harness: across the hierarchy from the harness links,
// and in flat or global designs chained by bundle name.
template <class Form>
DesignResult<BundleLinkRows<Form>> build_harness_bundle_links(HierarchyBuildContext& context,
                                                              const LinkRows<Form>& links);

// Sheet symbols whose child sheet is missing and sheet entries no link or port matches, in
// hierarchical designs only.
template <class Form>
DesignResult<UnresolvedRows<Form>> build_hierarchy_unresolved(HierarchyBuildContext& context,
                                                              const LinkRows<Form>& links);

// What the later rows read of a link row, in either form: its match kind and a text or an
// integer of its parent or child side.
inline std::span<const core::JsonValue> link_rows(const core::JsonValue& links) { return links.as_array(); }
inline std::span<const json_output::HierarchyLink> link_rows(const std::vector<json_output::HierarchyLink>& links) {
  return links;
}
inline const core::JsonValue* link_side(const core::JsonValue& link, std::string_view side) {
  return link.is_object() ? link.find(side) : nullptr;
}
inline const json_output::JsonMemberMap* link_side(const json_output::HierarchyLink& link, std::string_view side) {
  return side == "parent" ? &link.parent : side == "child" ? &link.child : nullptr;
}
inline bool is_side(const core::JsonValue* side) { return side != nullptr && side->is_object(); }
inline bool is_side(const json_output::JsonMemberMap* side) { return side != nullptr; }
inline const core::JsonValue* side_member(const core::JsonValue* side, std::string_view name) {
  return is_side(side) ? side->find(name) : nullptr;
}
inline const core::JsonValue* side_member(const json_output::JsonMemberMap* side, std::string_view name) {
  return side != nullptr ? side->find(name) : nullptr;
}
inline std::string_view link_match_kind(const core::JsonValue& link) {
  const core::JsonValue* kind = link.is_object() ? link.find("match_kind") : nullptr;
  return kind != nullptr && kind->is_string() ? std::string_view(kind->as_string()) : std::string_view();
}
inline std::string_view link_match_kind(const json_output::HierarchyLink& link) { return link.match_kind; }

}  // namespace norvex::design::compiled_design::hierarchy_parts
