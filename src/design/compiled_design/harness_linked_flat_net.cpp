/*
 * Tells whether a link group of the design already accounts for a flattened net. The outer test
 * picks groups by net id and sources and finds their parent net; the inner one proves each row of
 * the group against the net, its parent and the design's other nets. A group that fails only hands
 * the turn to the next one.
 */
#include "design/compiled_design/harness_linked_flat_net.hpp"

#include <algorithm>

namespace norvex::design::compiled_design {

namespace {

bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool has_item(const CompiledNetRow& net, std::string_view kind, std::string_view name) {
  return std::any_of(net.items.begin(), net.items.end(),
                     [&](const CompiledNetItem& item) { return item.kind == kind && item.name == name; });
}

bool link_row_holds(const CompiledDesign& design, const CompiledNetRow& net, const CompiledNetRow& parent,
                    const CompiledLinkRow& row) {
  if (!contains(net.source_net_ids, row.child_net_id)) return false;
  if (row.trailing_number == 0 || row.net_label_name.empty() || row.label_detail.empty() ||
      row.harness_entry_name.empty()) {
    return false;
  }
  // One and the same child net must carry both items; a label on one net and the harness entry on
  // another do not count.
  const bool child_carries_both = std::any_of(design.nets.begin(), design.nets.end(), [&](const CompiledNetRow& child) {
    return child.id == row.child_net_id && child.scope == "physical_local" &&
           has_item(child, "net_label", row.net_label_name) && has_item(child, "harness_entry", row.harness_entry_name);
  });
  if (!child_carries_both) return false;
  if (parent.source_net_ids.empty() || !contains(parent.source_net_ids, row.child_net_id) ||
      !contains(parent.source_net_ids, row.parent_net_id)) {
    return false;
  }
  if (!contains(parent.link_ids, row.link_id)) return false;
  if (row.first_list.empty() || row.first_list.size() != row.second_list.size() ||
      std::any_of(row.second_list.begin(), row.second_list.end(), [](const std::string& t) { return t.empty(); }) ||
      row.trailing_text.empty()) {
    return false;
  }
  // The link net must name the same two ends as the row. Its hierarchy_link is tested before it is
  // read, since a net may have none.
  return std::any_of(design.nets.begin(), design.nets.end(), [&](const CompiledNetRow& link) {
    return link.id == row.link_id && link.scope == "inter_sheet_link" && link.parent_net_id == row.parent_net_id &&
           link.child_net_id == row.child_net_id && link.hierarchy_link &&
           link.hierarchy_link->match_kind == "harness_name" &&
           contains(link.hierarchy_link->child_ids, row.harness_entry_name);
  });
}

}  // namespace

bool is_harness_linked_flat_net(const CompiledDesign& design, const CompiledNetRow& net) {
  if (design.link_groups.empty() || design.nets.empty()) return false;
  if (net.scope != "compiled_flat" || !net.link_ids.empty()) return false;
  for (const CompiledLinkGroup& group : design.link_groups) {
    // The source lists are compared in order, so a, b does not equal b, a. A group without rows is
    // passed over here because all_of over no rows is true and would accept it without any proof.
    if (group.net_id != net.id || group.source_net_ids != net.source_net_ids || group.rows.empty()) continue;
    const auto parent = std::find_if(design.nets.begin(), design.nets.end(),
                                     [&](const CompiledNetRow& row) { return row.id == group.parent_net_id; });
    // The test against end comes first, as the later ones read through the iterator.
    if (parent == design.nets.end() || parent->scope != "compiled_flat" || parent->id == net.id ||
        net.source_net_ids.empty()) {
      continue;
    }
    if (std::all_of(group.rows.begin(), group.rows.end(),
                    [&](const CompiledLinkRow& row) { return link_row_holds(design, net, *parent, row); })) {
      return true;
    }
  }
  return false;
}

}  // namespace norvex::design::compiled_design
