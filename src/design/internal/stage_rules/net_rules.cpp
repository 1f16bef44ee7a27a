/*
 * Evaluates rules over the nets and sheet symbols of a published compiled design. Two indexes are
 * filled in their constructors and then answer by id, by link id or by a triple of ids, while the
 * free functions combine those answers with tests on single rows. Both indexes point into the
 * vectors they were built from and key their maps with views of the strings there, so those
 * vectors must outlive the index and stay unchanged while it is in use. An id that resolves to no
 * net comes back as a null pointer, which the link checks turn into false.
 */
#include "design/internal/stage_rules/net_rules.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"

namespace norvex::design::internal::stage_rules {

namespace {

using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;

bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The side net of a link: physical-local on exactly the one document, with the harness entry
// there.
bool side_net_holds(const CompiledNetRow* net, std::string_view document_id, std::string_view entry_object_id) {
  // Accepts null so that a failed look-up can be passed straight in. The size test also keeps
  // front() off an empty list.
  if (net == nullptr || net->scope != "physical_local" || net->physical_document_ids.size() != 1 ||
      net->physical_document_ids.front() != document_id) {
    return false;
  }
  return std::any_of(net->items.begin(), net->items.end(), [&](const CompiledNetItem& item) {
    // The item names its own document, and it must be the net's document too; a matching object id
    // placed elsewhere does not count.
    return item.kind == "harness_entry" && item.object_id == entry_object_id && item.physical_document_id == document_id;
  });
}

// Direction matters: a link from NP to NC does not satisfy a question about NC and NP. Null gives
// false, which lets callers dereference the link after this test in an && chain.
bool is_link_between(const CompiledNetRow* link, std::string_view parent_net_id, std::string_view child_net_id) {
  return link != nullptr && link->scope == "inter_sheet_link" && link->parent_net_id == parent_net_id &&
         link->child_net_id == child_net_id;
}

}  // namespace

NetIndex::NetIndex(const std::vector<CompiledNetRow>& nets) : nets_(&nets) {
  core::reserve_bounded(first_by_id_, nets.size());
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const CompiledNetRow& net = nets[i];
    first_by_id_.insert(net.id, i);
    // Skipped nets can still be found by id, since that index was filled on the line before; they
    // are just left out of the link map.
    if (net.scope != "compiled_flat" || net.terminals.empty()) continue;
    for (const std::string& link : net.link_ids) {
      // The key is a view of the string inside the net, not a copy.
      std::vector<std::size_t>& holders = flat_by_link_[link];
      // Positions arrive in ascending order, so a repeat within one net can be seen at the back of
      // the list. Links {"L", "L"} on net 3 store 3 once; without this test the net would be
      // counted twice.
      if (holders.empty() || holders.back() != i) holders.push_back(i);
    }
  }
}

const CompiledNetRow* NetIndex::find(std::string_view id) const {
  const auto found = first_by_id_.find(id);
  return found ? &(*nets_)[*found] : nullptr;
}

// Starts from the nets that list the link, so the scans of source nets are confined to those few.
// The order of the two ids does not matter, and other sources are allowed: {"NC", "X", "NP"} holds
// both NP and NC.
std::uint64_t NetIndex::count_flat_nets_with_members(std::string_view first_net_id, std::string_view second_net_id,
                                                     std::string_view link_id) const {
  const auto holders = flat_by_link_.find(link_id);
  if (holders == flat_by_link_.end()) return 0;
  std::uint64_t count = 0;
  for (const std::size_t i : holders->second) {
    const CompiledNetRow& net = (*nets_)[i];
    if (contains(net.source_net_ids, first_net_id) && contains(net.source_net_ids, second_net_id)) ++count;
  }
  return count;
}

bool has_harness_name_evidence(std::string_view text, const CompiledNetRow& net) {
  // The optional link must be tested before it is read; a net without one has no evidence.
  return net.hierarchy_link && net.hierarchy_link->match_kind == "harness_name" &&
         contains(net.hierarchy_link->child_ids, text);
}

bool linked_harness_entries(const NetIndex& nets, std::string_view parent_document_id,
                            std::string_view child_document_id, std::string_view parent_entry_object_id,
                            std::span<const HarnessLinkRow> rows) {
  return std::all_of(rows.begin(), rows.end(), [&](const HarnessLinkRow& row) {
    const CompiledNetRow* link = nets.find(row.link_id);
    // An id that resolves to nothing fails the row, and with it the whole answer.
    if (link == nullptr) return false;
    const CompiledNetRow* parent = nets.find(row.parent_net_id);
    const CompiledNetRow* child = nets.find(row.child_net_id);
    if (parent == nullptr || child == nullptr) return false;
    // is_link_between comes before the evidence test, and the flat-net count comes last, after the
    // cheaper checks. The count must be exactly 1: 0 means that no flat net joins the two sides,
    // and 2 that the join is ambiguous.
    return side_net_holds(parent, parent_document_id, parent_entry_object_id) &&
           side_net_holds(child, child_document_id, row.child_entry_object_id) &&
           is_link_between(link, row.parent_net_id, row.child_net_id) &&
           has_harness_name_evidence(row.child_entry_object_id, *link) &&
           nets.count_flat_nets_with_members(row.parent_net_id, row.child_net_id, row.link_id) == 1;
  });
}

bool confirming_link_net(const NetIndex& nets, std::string_view link_id, std::string_view parent_net_id,
                         std::string_view child_net_id, std::string_view harness_text) {
  const CompiledNetRow* link = nets.find(link_id);
  // The && keeps a null link from being dereferenced, as is_link_between is false for null. Side
  // nets and flat nets are not consulted here, unlike in linked_harness_entries.
  return is_link_between(link, parent_net_id, child_net_id) && has_harness_name_evidence(harness_text, *link);
}

const CompiledNetRow* source_net_of_flat_net(const NetIndex& nets, const CompiledNetRow& net) {
  // With several source ids the first one alone is looked up. Null therefore means either an empty
  // list or an id that no indexed net has.
  return net.source_net_ids.empty() ? nullptr : nets.find(net.source_net_ids.front());
}

PhysicalSheetSymbolIndex::PhysicalSheetSymbolIndex(
    const std::vector<compiled_design::CompiledPhysicalSheetSymbolRow>& symbols)
    : symbols_(&symbols) {
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    // emplace leaves an existing key alone, so walking in list order keeps the first of equal
    // symbols.
    first_.emplace(std::tuple<std::string_view, std::string_view, std::string_view>{
                       symbols[i].owner_physical_document_id, symbols[i].child_physical_document_id,
                       symbols[i].source_object_id},
                   i);
  }
}

const compiled_design::CompiledPhysicalSheetSymbolRow* PhysicalSheetSymbolIndex::interface_sheet_symbol(
    std::string_view parent_document_id, std::string_view child_document_id,
    std::string_view sheet_symbol_object_id) const {
  // The ids must stand in the order used by the constructor: owner, child, source object.
  const auto it = first_.find({parent_document_id, child_document_id, sheet_symbol_object_id});
  return it == first_.end() ? nullptr : &(*symbols_)[it->second];
}

// Neither the source list nor the document is looked at, so a removed sheet entry from another
// list or document still passes; foreign_items makes those two checks.
bool removed_sheet_entry_items(const CompiledNetRow& net, const ObjectIdSet& object_ids) {
  return std::all_of(net.items.begin(), net.items.end(), [&](const CompiledNetItem& item) {
    return item.kind == "sheet_entry" && item.removed && object_ids.contains(item.object_id);
  });
}

// The role is tested as well as the id, so a port is foreign even when its object id is in the
// set.
bool foreign_endpoints(const CompiledNetRow& net, const ObjectIdSet& object_ids) {
  return std::any_of(net.endpoints.begin(), net.endpoints.end(), [&](const compiled_design::CompiledNetEndpoint& e) {
    return e.role != "sheet_entry" || !object_ids.contains(e.object_id);
  });
}

// Takes no id set: any nonempty object id will do. An entry outside the caller's set is thus not
// foreign here, though removed_sheet_entry_items rejects it.
bool foreign_items(const CompiledNetRow& net, std::string_view physical_document_id) {
  return std::any_of(net.items.begin(), net.items.end(), [&](const CompiledNetItem& item) {
    return item.kind != "sheet_entry" || !item.removed ||
           item.source_list != compiled_design::NetItemList::RemovedItems || item.object_id.empty() ||
           item.physical_document_id != physical_document_id;
  });
}

}  // namespace norvex::design::internal::stage_rules
