/*
 * Builds the link rows of the schematic hierarchy from nets of scope inter_sheet_link. For such a
 * net it finds a child document and its parent, then the sheet symbol that places the child, then
 * the names and object ids, taken from the net's hierarchy_link facts or, without them, from its
 * items. A net that gives no such pair, no known symbol or no single item on each side is passed
 * over, while a refused charge or allocation ends the whole build. Both row forms share these
 * steps and part only when the row is put together.
 */
#include "core/unicode_text.hpp"
#include "design/budget.hpp"
#include "design/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

namespace {

// A harness entry's parent names the sheet entry, in braces when it is written as a set.
std::string_view harness_entry_name(std::string_view parent_id) {
  // Trimming comes first so that outer spaces do not hide the braces: " {CAN} " gives "CAN" and
  // "{}" gives an empty name, while a lone "{" is too short to be a pair and stays. The result is
  // a view into parent_id, which must outlive it.
  std::string_view name = core::trim_unicode_white_space(parent_id);
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

// Null means either no match or more than one, and the caller treats both alike. The pointer
// refers into items and lasts only as long as that vector is left unchanged.
const CompiledNetItem* find_unique_link_item(const std::vector<CompiledNetItem>& items, std::string_view document_id,
                                             std::string_view kind_a, std::string_view kind_b) {
  const CompiledNetItem* found = nullptr;
  for (const CompiledNetItem& item : items) {
    if (item.physical_document_id != document_id || (item.kind != kind_a && item.kind != kind_b)) continue;
    // The two kinds count together: a port and a harness_entry on the same document are as
    // ambiguous as two ports.
    if (found != nullptr) return nullptr;
    found = &item;
  }
  return found;
}

// Rows follow the order of the design's nets, and a net gives at most one row.
template <class Form>
DesignResult<LinkRows<Form>> build_hierarchy_links(HierarchyBuildContext& context, const HierarchyPathIndex& path_index) {
  LinkRows<Form> rows = empty_rows<Form, json_output::HierarchyLink>();
  // A design that is not hierarchical gets an empty row array, not an error.
  if (!is_hierarchical_scope(context.design.options.effective_hierarchy_mode)) return rows;
  const HierarchyIndexes& indexes = context.indexes;
  std::vector<const CompiledPhysicalDocumentRow*> candidates;
  for (const CompiledNetRow& net : context.design.nets) {
    if (net.scope != "inter_sheet_link") continue;
    candidates.clear();
    // Ids without a row in the index are dropped here, so the pair below is sought among known
    // documents only.
    for (const std::string& id : net.physical_document_ids) {
      const auto found = indexes.physical_document_index.find(id);
      if (found == indexes.physical_document_index.end()) continue;
      if (auto pushed = push_item(candidates, found->second, kHierarchyPhase, "link_document_candidates"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
    const CompiledPhysicalDocumentRow* parent = nullptr;
    const CompiledPhysicalDocumentRow* child = nullptr;
    // The first candidate whose parent is also a candidate decides the pair. With documents A and
    // B, where B has parent A, A is skipped for want of a parent and B then gives parent A and
    // child B. Once a pair is found, later candidates are not looked at.
    for (const CompiledPhysicalDocumentRow* candidate : candidates) {
      if (!candidate->parent_id) continue;
      for (const CompiledPhysicalDocumentRow* other : candidates) {
        // Each comparison is charged before it is made, since the nested loops grow with the
        // square of the net's document count.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (other->id == *candidate->parent_id) {
          parent = other;
          child = candidate;
          break;
        }
      }
      if (parent != nullptr) break;
    }
    // Parent and child are set together, so testing parent is enough before child is read.
    if (parent == nullptr || !child->parent_sheet_symbol_id) continue;
    const auto symbol = indexes.sheet_symbol_index.find(*child->parent_sheet_symbol_id);
    if (symbol == indexes.sheet_symbol_index.end()) continue;
    const std::string_view s = symbol_key(*symbol->second);

    std::string_view entry_name;
    std::string_view link_name;
    std::string_view child_name;
    std::string_view match_kind;
    bool harness = false;
    core::JsonValue identities;
    // Facts stored on the net take precedence; its items are searched only when there are none.
    if (net.hierarchy_link) {
      const CompiledNetHierarchyLink& facts = *net.hierarchy_link;
      harness = facts.match_kind == "harness_name";
      entry_name = facts.parent_entry;
      // An empty link name falls back to the net's name for a harness and to the parent entry's
      // name otherwise.
      link_name = !facts.link_name.empty() ? std::string_view(facts.link_name)
                  : harness                ? std::string_view(net.name)
                                           : entry_name;
      child_name = !facts.child_name.empty() ? std::string_view(facts.child_name) : std::string_view(net.name);
      match_kind = !facts.match_kind.empty() ? std::string_view(facts.match_kind) : std::string_view("name");
      auto ids = unique_hierarchy_strings(context, {std::span<const std::string>(facts.child_ids)});
      if (!ids) return platform::forward_error(ids);
      identities = std::move(*ids);
    } else {
      // Without facts, each side needs exactly one fitting item. With two ports on the child
      // document the net gets no row, as nothing here could choose between them.
      const CompiledNetItem* parent_item = find_unique_link_item(net.items, parent->id, "sheet_entry", "harness_entry");
      const CompiledNetItem* child_item = find_unique_link_item(net.items, child->id, "port", "harness_entry");
      if (parent_item == nullptr || child_item == nullptr) continue;
      harness = parent_item->kind == "harness_entry" || child_item->kind == "harness_entry";
      if (harness) {
        entry_name = harness_entry_name(parent_item->parent_id);
        link_name = child_name = net.name;
        match_kind = "harness_name";
      } else {
        entry_name = link_name = parent_item->name;
        // An unnamed port takes the name of the sheet entry it is linked with.
        child_name = !child_item->name.empty() ? std::string_view(child_item->name) : std::string_view(parent_item->name);
        match_kind = "name";
      }
      auto ids = unique_hierarchy_strings_from_views(context, {child_item->object_id, child_item->element_id});
      if (!ids) return platform::forward_error(ids);
      identities = std::move(*ids);
    }

    // The key joins the symbol's key with the entry name and serves below as both object_id and
    // graphical_id of the parent side.
    auto entry_key = hierarchy_joined_string(context, s, entry_name);
    if (!entry_key) return platform::forward_error(entry_key);
    if (auto room = reserve_more(row_storage(rows), 1, kHierarchyPhase, "hierarchy_links"); !room) {
      return platform::forward_error(room);
    }
    // The number comes from the rows already stored, so skipped nets leave no gaps: if only the
    // second and fifth nets qualify, they get 1 and 2.
    auto id = hierarchy_numbered_string(context, "hier-link-", row_storage(rows).size() + 1);
    if (!id) return platform::forward_error(id);
    // A document whose logical document is not indexed yields no ordinal, and its sheet_index
    // becomes null.
    const auto logical_ordinal = [&](const CompiledPhysicalDocumentRow& document) -> std::optional<std::int64_t> {
      const auto found = indexes.logical_document_index.find(document.logical_document_id);
      if (found == indexes.logical_document_index.end()) return std::nullopt;
      return found->second->ordinal;
    };
    // The five copies are picked up by position below, so this order must match the indexes 0 to
    // 4. The key is copied here before its original is moved into graphical_id.
    auto texts = hierarchy_strings<5>(context, {entry_key->as_string(), s, link_name, entry_name, child_name});
    if (!texts) return platform::forward_error(texts);
    core::JsonValue parent_side = json_object_from_pairs({
        {"sheet_index", integer_or_null(logical_ordinal(*parent))},
        {"compiled_sheet_index", core::JsonValue::integer(parent->ordinal)},
        {"object_kind", core::JsonValue::string("sheet_entry")},
        {"object_id", std::move((*texts)[0])},
        {"graphical_id", std::move(*entry_key)},
        {"sheet_symbol_id", std::move((*texts)[1])},
        {"name", std::move((*texts)[2])},
        {"sheet_entry_name", std::move((*texts)[3])},
    });
    core::JsonValue child_side = json_object_from_pairs({
        {"sheet_index", integer_or_null(logical_ordinal(*child))},
        {"compiled_sheet_index", core::JsonValue::integer(child->ordinal)},
        {"object_kind", core::JsonValue::string(harness ? "harness_entry" : "port")},
        {"object_ids", std::move(identities)},
        {"name", std::move((*texts)[4])},
    });
    const auto path = path_index.find(child->id);
    // A child without an entry in the path index gets an empty path id; the link row is still
    // written.
    auto path_id = hierarchy_string(context, path != path_index.end() ? std::string_view(path->second) : std::string_view());
    if (!path_id) return platform::forward_error(path_id);
    // Outside a channel instance the channel index is null and the channel name is empty text, so
    // a reader can tell it from a channel with index 0.
    const bool channel = is_channel_instance(indexes, *child);
    auto channel_name = hierarchy_string(context, channel ? std::string_view(child->room_name) : std::string_view());
    if (!channel_name) return platform::forward_error(channel_name);
    if constexpr (Form::kTyped) {
      json_output::HierarchyLink row;
      row.id = take_text(std::move(*id));
      row.kind = "sheet_entry_to_port";
      row.parent = member_map(std::move(parent_side));
      row.child = member_map(std::move(child_side));
      row.match_kind = match_kind;
      row.hierarchy_path_id = take_text(std::move(*path_id));
      // The typed row keeps the channel and repeat values among its additional properties, where
      // the JSON form has them as plain members of the row. A member added to one form needs its
      // counterpart in the other.
      row.additional_properties = member_map(json_object_from_pairs({
          {"channel_index", channel ? core::JsonValue::integer(child->channel_index) : core::JsonValue()},
          {"channel_name", std::move(*channel_name)},
          {"repeat_value", integer_or_null(child->repeat_value)},
      }));
      if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_links"); !pushed) {
        return platform::forward_error(pushed);
      }
    } else {
      core::JsonValue row = json_object_from_pairs({
          {"id", std::move(*id)},
          {"kind", core::JsonValue::string("sheet_entry_to_port")},
          {"parent", std::move(parent_side)},
          {"child", std::move(child_side)},
          {"match_kind", core::JsonValue::string(std::string(match_kind))},
          {"hierarchy_path_id", std::move(*path_id)},
          {"channel_index", channel ? core::JsonValue::integer(child->channel_index) : core::JsonValue()},
          {"channel_name", std::move(*channel_name)},
          {"repeat_value", integer_or_null(child->repeat_value)},
          {"metadata", core::JsonValue::object()},
      });
      if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_links"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  return rows;
}

// The template's body is in this source file, so other sources can link only against the two forms
// instantiated here.
template DesignResult<LinkRows<JsonValueRows>> build_hierarchy_links<JsonValueRows>(HierarchyBuildContext&,
                                                                                    const HierarchyPathIndex&);
template DesignResult<LinkRows<TypedRows>> build_hierarchy_links<TypedRows>(HierarchyBuildContext&,
                                                                            const HierarchyPathIndex&);

}  // namespace norvex::design::compiled_design::hierarchy_parts
