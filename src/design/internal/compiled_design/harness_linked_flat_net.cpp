/*
 * Decides whether a compiled_flat net is already represented under a parent flat net through
 * harness links. The constructor sorts the design's nets by id and its link groups by net id;
 * contains() looks up the groups naming a net, picks the parent and needs link_row_holds() to
 * accept every row of one group. The index holds a pointer to the design and views into its
 * strings, so the design must outlive it, with its nets and link groups unchanged.
 */
#include "design/internal/compiled_design/harness_linked_flat_net.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"

namespace norvex::design::internal::compiled_design {

namespace {

bool contains_text(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool has_item(const CompiledNetRow& net, std::string_view kind, std::string_view name) {
  return std::any_of(net.items.begin(), net.items.end(),
                     [&](const CompiledNetItem& item) { return item.kind == kind && item.name == name; });
}

// Sorted (key, position) pairs, stable in design order, and the positions alone in that order,
// so that a key's positions are one contiguous span.
template <class Rows, class KeyOf>
void index_by_key(const Rows& rows, KeyOf&& key_of, std::vector<std::pair<std::string_view, std::size_t>>& keys,
                  std::vector<std::size_t>& positions) {
  core::reserve_bounded(keys, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(key_of(rows[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  core::reserve_bounded(positions, keys.size());
  for (const auto& key : keys) positions.push_back(key.second);
}

// With ids b, a, b the sorted keys are (a,1), (b,0), (b,2) and the positions 1, 0, 2, so asking
// for b yields the span {0, 2}. An unknown key yields an empty span. The 0 in the probe pair is
// ignored, as the comparison reads only the key.
std::span<const std::size_t> positions_of(const std::vector<std::pair<std::string_view, std::size_t>>& keys,
                                          const std::vector<std::size_t>& positions, std::string_view key) {
  const auto range = std::equal_range(keys.begin(), keys.end(), std::pair<std::string_view, std::size_t>{key, 0},
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
  return std::span<const std::size_t>(positions).subspan(static_cast<std::size_t>(range.first - keys.begin()),
                                                         static_cast<std::size_t>(range.second - range.first));
}

}  // namespace

HarnessLinkedFlatNets::HarnessLinkedFlatNets(const CompiledDesign& design) : design_(&design) {
  // Without link groups no net is asked about further, so nothing is indexed.
  if (design.link_groups.empty()) return;
  index_by_key(design.nets, [](const CompiledNetRow& row) { return std::string_view(row.id); }, rows_by_id_,
               row_positions_);
  index_by_key(design.link_groups, [](const CompiledLinkGroup& group) { return std::string_view(group.net_id); },
               groups_by_net_, group_positions_);
}

std::span<const std::size_t> HarnessLinkedFlatNets::rows_with_id(std::string_view id) const {
  return positions_of(rows_by_id_, row_positions_, id);
}

std::span<const std::size_t> HarnessLinkedFlatNets::groups_of(std::string_view net_id) const {
  return positions_of(groups_by_net_, group_positions_, net_id);
}

// Tests one link row in stages, cheap text checks before lookups by id; the first stage that fails
// rejects the row, and with it the whole group in contains().
bool HarnessLinkedFlatNets::link_row_holds(const CompiledNetRow& net, const CompiledNetRow& parent,
                                           const CompiledLinkRow& row) const {
  if (!contains_text(net.source_net_ids, row.child_net_id)) return false;
  if (row.trailing_number == 0 || row.net_label_name.empty() || row.label_detail.empty() ||
      row.harness_entry_name.empty()) {
    return false;
  }
  const auto& nets = design_->nets;
  const auto children = rows_with_id(row.child_net_id);
  // Several rows may share an id, so the label and the harness entry must both sit on the same
  // physical_local row; finding them on two different rows is not enough.
  const bool child_carries_both = std::any_of(children.begin(), children.end(), [&](std::size_t i) {
    const CompiledNetRow& child = nets[i];
    return child.scope == "physical_local" && has_item(child, "net_label", row.net_label_name) &&
           has_item(child, "harness_entry", row.harness_entry_name);
  });
  if (!child_carries_both) return false;
  // The parent must have absorbed both ends of the link, the child net and the parent net, among
  // its own sources.
  if (parent.source_net_ids.empty() || !contains_text(parent.source_net_ids, row.child_net_id) ||
      !contains_text(parent.source_net_ids, row.parent_net_id)) {
    return false;
  }
  if (!contains_text(parent.link_ids, row.link_id)) return false;
  // The two lists must be non-empty and equally long: sizes 2 and 2 can pass, 2 and 1 cannot.
  if (row.first_list.empty() || row.first_list.size() != row.second_list.size() ||
      std::any_of(row.second_list.begin(), row.second_list.end(), [](const std::string& t) { return t.empty(); }) ||
      row.trailing_text.empty()) {
    return false;
  }
  const auto links = rows_with_id(row.link_id);
  // A single row must meet every condition. The optional hierarchy_link is tested before it is
  // dereferenced, so the order of these terms matters.
  return std::any_of(links.begin(), links.end(), [&](std::size_t i) {
    const CompiledNetRow& link = nets[i];
    return link.scope == "inter_sheet_link" && link.parent_net_id == row.parent_net_id &&
           link.child_net_id == row.child_net_id && link.hierarchy_link &&
           link.hierarchy_link->match_kind == "harness_name" &&
           contains_text(link.hierarchy_link->child_ids, row.harness_entry_name);
  });
}

bool HarnessLinkedFlatNets::contains(const CompiledNetRow& net) const {
  if (design_->link_groups.empty() || design_->nets.empty()) return false;
  // A flat net that carries link ids of its own is never treated as covered.
  if (net.scope != "compiled_flat" || !net.link_ids.empty()) return false;
  for (std::size_t g : groups_of(net.id)) {
    const CompiledLinkGroup& group = design_->link_groups[g];
    // The source lists must match element by element, so order counts. Groups without rows are
    // skipped because all_of below is true for an empty range.
    if (group.source_net_ids != net.source_net_ids || group.rows.empty()) continue;
    const auto parents = rows_with_id(group.parent_net_id);
    if (parents.empty()) continue;
    // When several nets share the parent id, the first in design order stands for it.
    const CompiledNetRow& parent = design_->nets[parents.front()];
    if (parent.scope != "compiled_flat" || parent.id == net.id || net.source_net_ids.empty()) continue;
    if (std::all_of(group.rows.begin(), group.rows.end(),
                    [&](const CompiledLinkRow& row) { return link_row_holds(net, parent, row); })) {
      return true;
    }
  }
  return false;
}

bool is_harness_linked_flat_net(const HarnessLinkedFlatNets& index, const CompiledNetRow& net) {
  return index.contains(net);
}

bool is_harness_linked_flat_net(const CompiledDesign& design, const CompiledNetRow& net) {
  return HarnessLinkedFlatNets(design).contains(net);
}

}  // namespace norvex::design::internal::compiled_design
