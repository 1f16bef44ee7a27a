/*
 * Turns the nets that cross between sheets into the link rows of the hierarchy document. For each
 * such net it finds a parent and child page among the net's documents, then the sheet symbol that
 * places the child. The names come from link facts stored on the net or, without them, from one
 * matching item on each page. A net that lacks any of these pieces is skipped, whereas an exceeded
 * budget ends the whole build with an error. Row order follows net order, and the numbered ids
 * follow the rows produced.
 */
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

namespace {

// A harness entry's parent names the sheet entry, in braces when it is written as a set.
std::string_view harness_entry_name(std::string_view parent_id) {
  // The result is a view into the given text and lasts no longer than it. One outer pair of braces
  // is removed after trimming, so " {BUS} " gives "BUS" while blanks inside the braces stay.
  std::string_view name = core::trim_unicode_white_space(parent_id);
  // The size test comes first because front and back must not be called on an empty text.
  if (name.size() >= 2 && name.front() == '{' && name.back() == '}') name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

// Null means either no match or more than one, and callers treat both as no usable end. The two
// kinds count together: a page with one port and one harness entry is ambiguous when both kinds
// are asked for. The pointer refers into the given vector and lasts only while that vector is
// unchanged.
const CompiledNetItem* find_unique_link_item(const std::vector<CompiledNetItem>& items, std::string_view document_id,
                                             std::string_view kind_a, std::string_view kind_b) {
  const CompiledNetItem* found = nullptr;
  for (const CompiledNetItem& item : items) {
    if (item.physical_document_id != document_id || (item.kind != kind_a && item.kind != kind_b)) continue;
    if (found != nullptr) return nullptr;
    found = &item;
  }
  return found;
}

DesignResult<std::vector<json_output::HierarchyLink>> build_hierarchy_links(HierarchyBuildContext& context,
                                                                            const HierarchyPathIndex& path_index) {
  std::vector<json_output::HierarchyLink> rows;
  if (!is_hierarchical_scope(context.design.options.effective_hierarchy_mode)) return rows;
  const HierarchyIndexes& indexes = context.indexes;
  std::vector<const CompiledPhysicalDocumentRow*> candidates;
  for (const CompiledNetRow& net : context.design.nets) {
    if (net.scope != "inter_sheet_link") continue;
    // The list is shared by all nets to reuse its storage, so it must be emptied here or pages of
    // the previous net would be paired with this one.
    candidates.clear();
    for (const std::string& id : net.physical_document_ids) {
      const auto found = indexes.physical_document_index.find(id);
      // An id without a physical document row is passed over, and the pair may still be found
      // among the remaining pages.
      if (found == indexes.physical_document_index.end()) continue;
      if (auto pushed = push_item(candidates, found->second, kHierarchyPhase, "link_document_candidates"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
    const CompiledPhysicalDocumentRow* parent = nullptr;
    const CompiledPhysicalDocumentRow* child = nullptr;
    // Takes the first page, in the net's order, whose parent is also on the net. With pages top, A
    // and B, where A and B both hang under top, top is passed over for having no parent, A matches
    // on the first test, and B is not examined. A net therefore yields at most one link.
    for (const CompiledPhysicalDocumentRow* candidate : candidates) {
      if (!candidate->parent_id) continue;
      for (const CompiledPhysicalDocumentRow* other : candidates) {
        // Charged before the comparison because the search is quadratic: a net with n pages can
        // take up to n times n tests.
        if (auto tested = charge_name_resolution_test(context); !tested) return platform::forward_error(tested);
        if (other->id == *candidate->parent_id) {
          parent = other;
          child = candidate;
          break;
        }
      }
      // The inner break leaves just one loop; without this one a later page could replace the pair
      // already found.
      if (parent != nullptr) break;
    }
    // The child is set together with the parent, so testing the parent is enough before the child
    // is read.
    if (parent == nullptr || !child->parent_sheet_symbol_id) continue;
    const auto symbol = indexes.sheet_symbol_index.find(*child->parent_sheet_symbol_id);
    if (symbol == indexes.sheet_symbol_index.end()) continue;
    const std::string_view s = symbol_key(*symbol->second);

    // These views point into the net, its items or string literals, none of which change during
    // the build, so nothing is copied or charged until the names are final.
    std::string_view entry_name;
    std::string_view link_name;
    std::string_view child_name;
    std::string_view match_kind;
    bool harness = false;
    std::vector<std::string> identities;
    // Stored facts win over the net's items, which are then not consulted at all, so ambiguous
    // items do not block such a net.
    if (net.hierarchy_link) {
      const CompiledNetHierarchyLink& facts = *net.hierarchy_link;
      harness = facts.match_kind == "harness_name";
      entry_name = facts.parent_entry;
      // An empty link name falls back to the net name for a harness and to the parent entry
      // otherwise.
      link_name = !facts.link_name.empty() ? std::string_view(facts.link_name)
                  : harness                ? std::string_view(net.name)
                                           : entry_name;
      child_name = !facts.child_name.empty() ? std::string_view(facts.child_name) : std::string_view(net.name);
      match_kind = !facts.match_kind.empty() ? std::string_view(facts.match_kind) : std::string_view("name");
      auto ids = unique_hierarchy_strings(context, {std::span<const std::string>(facts.child_ids)});
      if (!ids) return platform::forward_error(ids);
      identities = std::move(*ids);
    } else {
      // Each end must be unique on its page, since with two candidates nothing here tells which
      // one carries the link.
      const CompiledNetItem* parent_item = find_unique_link_item(net.items, parent->id, "sheet_entry", "harness_entry");
      const CompiledNetItem* child_item = find_unique_link_item(net.items, child->id, "port", "harness_entry");
      if (parent_item == nullptr || child_item == nullptr) continue;
      // One harness end is enough to treat the link as a harness link, even if the other end is a
      // sheet entry or a port.
      harness = parent_item->kind == "harness_entry" || child_item->kind == "harness_entry";
      if (harness) {
        // A harness entry's own name is not used: the sheet entry is taken from its parent id, and
        // both ends carry the net name.
        entry_name = harness_entry_name(parent_item->parent_id);
        link_name = child_name = net.name;
        match_kind = "harness_name";
      } else {
        entry_name = link_name = parent_item->name;
        child_name = !child_item->name.empty() ? std::string_view(child_item->name) : std::string_view(parent_item->name);
        match_kind = "name";
      }
      // Equal ids collapse into one and empty ones are dropped, so this gives zero to two
      // identities.
      auto ids = unique_hierarchy_strings_from_views(context, {child_item->object_id, child_item->element_id});
      if (!ids) return platform::forward_error(ids);
      identities = std::move(*ids);
    }

    // Symbol key "S7" and entry "A1" give "S7_A1". An entry with an empty name still gets the
    // underscore.
    auto entry_key = hierarchy_joined_string(context, s, entry_name);
    if (!entry_key) return platform::forward_error(entry_key);
    if (auto room = reserve_more(rows, 1, kHierarchyPhase, "hierarchy_links"); !room) {
      return platform::forward_error(room);
    }
    // Numbering uses the rows appended so far, so skipped nets leave no gap: the first link is
    // hier-link-0001 however many nets came before it.
    auto id = hierarchy_numbered_string(context, "hier-link-", rows.size() + 1);
    if (!id) return platform::forward_error(id);
    const auto logical_ordinal = [&](const CompiledPhysicalDocumentRow& document) -> std::optional<std::int64_t> {
      const auto found = indexes.logical_document_index.find(document.logical_document_id);
      if (found == indexes.logical_document_index.end()) return std::nullopt;
      return found->second->ordinal;
    };
    // The entry key is copied here before the original is moved away below, because the row writes
    // it twice, as object_id and as graphical_id, and each text is charged.
    auto texts = hierarchy_strings<5>(context, {*entry_key, s, link_name, entry_name, child_name});
    if (!texts) return platform::forward_error(texts);
    json_output::HierarchyLink row;
    json_output::HierarchyLinkEnd& parent_end = row.parent;
    // sheet_index is the logical sheet's ordinal and stays empty when that sheet is not indexed;
    // compiled_sheet_index is the physical page's own. Several pages of one sheet share the first
    // and are told apart by the second.
    parent_end.sheet_index = logical_ordinal(*parent);
    parent_end.compiled_sheet_index = parent->ordinal;
    parent_end.object_kind = "sheet_entry";
    parent_end.object_id = std::move((*texts)[0]);
    parent_end.graphical_id = std::move(*entry_key);
    parent_end.sheet_symbol_id = std::move((*texts)[1]);
    parent_end.name = std::move((*texts)[2]);
    parent_end.sheet_entry_name = std::move((*texts)[3]);
    json_output::HierarchyLinkEnd& child_end = row.child;
    child_end.sheet_index = logical_ordinal(*child);
    child_end.compiled_sheet_index = child->ordinal;
    child_end.object_kind = harness ? "harness_entry" : "port";
    child_end.object_ids = std::move(identities);
    child_end.name = std::move((*texts)[4]);
    const auto path = path_index.find(child->id);
    // A child page without a path row gets an empty path id, and the link is still written.
    auto path_id = hierarchy_string(context, path != path_index.end() ? std::string_view(path->second) : std::string_view());
    if (!path_id) return platform::forward_error(path_id);
    const bool channel = is_channel_instance(indexes, *child);
    auto channel_name = hierarchy_string(context, channel ? std::string_view(child->room_name) : std::string_view());
    if (!channel_name) return platform::forward_error(channel_name);
    row.id = std::move(*id);
    row.kind = "sheet_entry_to_port";
    row.match_kind = match_kind;
    row.hierarchy_path_id = std::move(*path_id);
    // The field is set in both cases and holds an empty number for a child that is not a channel,
    // whereas repeat_value below is passed on whether or not the child is one.
    row.channel_index.emplace(channel ? std::optional<std::int64_t>(child->channel_index) : std::nullopt);
    row.channel_name = std::move(*channel_name);
    row.repeat_value.emplace(child->repeat_value);
    // The row must be complete by now, because its written size is counted at this point and a
    // later change would make the total wrong.
    if (auto pushed = push_hierarchy_row(context, rows, std::move(row), "hierarchy_links"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
