/*
 * Turns the sheet placements of the physical walk into hierarchy occurrence rows, in three passes
 * over the shared projection state. The first resolves the pages and units by occurrence key,
 * charges and appends a row, and notes the placing symbol as a drawing candidate. The second links
 * the drawings that have a single candidate, and the third writes the occurrence id onto the child
 * page's unit. Both key indexes and the graph's page and unit rows must be filled beforehand,
 * since a gap in them ends in an invariant error. An error returns at once and leaves the rows
 * already appended in place.
 */
#include "design/internal/compiled_graph/projection_parts/hierarchy_occurrences.hpp"

#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

constexpr std::string_view kHierarchyType = "sch.hierarchy_occurrence";

// The walk gives every occurrence key a page and a unit occurrence; a key without one is a
// fault of the projection, not of the design.
DesignResult<const std::string*> indexed(const TextMap<std::string>& index, std::string_view key) {
  // The result points into the index itself, so the entry has to stay there for as long as the
  // caller reads through the pointer.
  const auto found = index.find(key);
  if (found == index.end()) {
    return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical occurrence key has no projected occurrence"));
  }
  return &found->second;
}

// Owns copies of its texts, so the link pass does not depend on the row or the walk entry they
// came from.
struct DrawingCandidate {
  std::string page_occurrence_id;
  std::string hierarchy_occurrence_id;
  std::string symbol_source_id;
};

}  // namespace

DesignResult<void> project_hierarchy_occurrences(GraphProjectionState& state,
                                                 const TextMap<std::string>& unit_occurrence_key_index) {
  const std::size_t entries = state.physical_occurrence_entries.size();
  // An entry adds at most one key, so the entry count is room enough for the map and for its order
  // list.
  TextPairMap<std::vector<DrawingCandidate>> candidates;
  std::vector<TextPair> candidate_order;
  if (!platform::try_allocating([&] {
    candidates.reserve(entries);
  })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "hierarchy_drawing_candidate_index", entries));
  }
  if (auto reserved = reserve_items(candidate_order, entries, kGraphProjectionPhase, "hierarchy_drawing_candidate_order");
      !reserved) {
    return reserved;
  }
  // The child pages in the order their occurrences were made, so that the parent references
  // below are written in an order of the design's own.
  std::vector<const std::string*> child_pages;

  for (const PhysicalOccurrenceEntry& entry : state.physical_occurrence_entries) {
    // A root sheet has neither a parent nor a placement, so it makes no occurrence and its unit
    // gets no parent reference.
    if (!entry.occurrence_parent_key || !entry.placement) continue;
    const std::string& parent_key = *entry.occurrence_parent_key;
    const std::string& symbol = entry.placement->symbol_source_id;
    auto parent_page = indexed(state.page_occurrence_key_index, parent_key);
    if (!parent_page) return platform::forward_error(parent_page);
    auto child_page = indexed(state.page_occurrence_key_index, entry.occurrence_key);
    if (!child_page) return platform::forward_error(child_page);
    auto child_unit = indexed(unit_occurrence_key_index, entry.occurrence_key);
    if (!child_unit) return platform::forward_error(child_unit);
    auto parent_unit = indexed(unit_occurrence_key_index, parent_key);
    if (!parent_unit) return platform::forward_error(parent_unit);

    // Two placements of one symbol under the same parent have equal source identities. The child
    // unit among the owner references tells their ids apart: S1 placed as a and b on page PT gives
    // (PT, Ua) and (PT, Ub).
    auto source_identity = identity::source::source_identity_from_pairs(
        {{identity::source::kSourcePathKey, parent_key}, {identity::source::kSourceUuidKey, symbol}});
    if (!source_identity) return platform::forward_error(source_identity);
    const std::string_view owner_refs[] = {**parent_page, **child_unit};
    auto id = identity::source::allocate_governed_graph_row_id(state, identity::StableIdentityKind::HierarchyOccurrence,
                                                       kHierarchyType, *source_identity, owner_refs);
    if (!id) return platform::forward_error(id);
    if (auto room = reserve_one_more(state.graph.hierarchy_occurrences, "graph_hierarchy_occurrences"); !room) return room;

    ProjectionSize size;
    size.text(kHierarchyType).text(*id).text(**parent_unit).text(**parent_page).text(**child_unit);
    // The charge reads the source identity, so it has to come before the identity is moved into
    // the row. A refused charge leaves the list without this row.
    if (auto charged = charge_graph_row(state, size, *source_identity); !charged) return charged;

    json_output::GraphHierarchyOccurrence row;
    FieldCopier copy(kGraphProjectionPhase);
    row.id = *id;  // held in the row, so nothing to refuse
    copy(row.parent_unit_occurrence_ref, **parent_unit, "hierarchy_parent_unit_ref");
    copy(row.parent_page_occurrence_ref, **parent_page, "hierarchy_parent_page_ref");
    copy(row.child_unit_occurrence_ref, **child_unit, "hierarchy_child_unit_ref");
    if (!copy.result()) return copy.result();
    row.source_identity = std::move(*source_identity);
    state.graph.hierarchy_occurrences.push_back(std::move(row));

    if (!platform::try_allocating([&] {
      // A child page met again takes the later id but is not listed twice. The list points at the
      // map's own keys, so these entries must stay in the map until the last loop has run.
      auto [slot, added] = state.hierarchy_occurrence_by_child_page.insert_or_assign(**child_page, *id);
      if (added) child_pages.push_back(&slot->first);
      const TextPairView key(**parent_page, symbol);
      auto found = candidates.find(key);
      if (found == candidates.end()) {
        // The order list gets a key when it is first met, so the links below follow the walk and
        // not the iteration order of the map.
        candidate_order.push_back(TextPair{**parent_page, symbol});
        found = candidates.try_emplace(TextPair{**parent_page, symbol}).first;
      }
      found->second.push_back(DrawingCandidate{**parent_page, std::string(*id), symbol});
    })) {
      return std::unexpected(allocation_failed(kGraphProjectionPhase, "hierarchy_drawing_candidates", 1));
    }
  }

  // A symbol drawing that stands for several occurrences on one page points at none of them.
  for (const TextPair& key : candidate_order) {
    const std::vector<DrawingCandidate>& list = candidates.find(key)->second;
    // With S1 placed twice on PT and once on PT2, the list for PT holds two candidates and is
    // passed over, while the one for PT2 holds one and is linked.
    if (list.size() != 1) continue;
    const DrawingCandidate& only = list.front();
    if (auto linked = project_graphical_artifact_link(state, only.page_occurrence_id, kHierarchyType,
                                                      only.hierarchy_occurrence_id, only.symbol_source_id);
        !linked) {
      return linked;
    }
  }

  // Units are found by their position and written in place, and pages by a pointer to their unit
  // reference. Neither list may grow or be reordered while these two maps are in use.
  auto& units = state.graph.unit_occurrences;
  TextMap<std::size_t> unit_positions;
  TextMap<const std::string*> page_units;
  if (!platform::try_allocating([&] {
    unit_positions.reserve(units.size());
  })) {
    return std::unexpected(allocation_failed(kGraphProjectionPhase, "unit_occurrence_index", units.size()));
  }
  if (!platform::try_allocating([&] {
    page_units.reserve(state.graph.page_occurrences.size());
  })) {
    return std::unexpected(
        allocation_failed(kGraphProjectionPhase, "page_unit_occurrence_index", state.graph.page_occurrences.size()));
  }
  for (std::size_t i = 0; i < units.size(); ++i) unit_positions.insert_or_assign(std::string(units[i].id), i);
  for (const auto& page : state.graph.page_occurrences) page_units.insert_or_assign(std::string(page.id), &page.unit_occurrence_ref);
  for (const std::string* child_page : child_pages) {
    const std::string& hierarchy_id = state.hierarchy_occurrence_by_child_page.find(*child_page)->second;
    const auto unit = page_units.find(*child_page);
    // A page missing from the map is turned into a missing position, so both gaps meet the one
    // check below and the end iterator is never dereferenced.
    const auto position = unit == page_units.end() ? unit_positions.end() : unit_positions.find(*unit->second);
    if (position == unit_positions.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "hierarchy child page has no unit occurrence"));
    }
    // The unit row was there before this pass, so just the added reference is charged: an id of 36
    // characters adds 36 bytes to the graph's total.
    if (auto charged = charge_graph_strings(state, hierarchy_id.size()); !charged) return charged;
    auto copy = try_copy_string(hierarchy_id, kGraphProjectionPhase, "parent_hierarchy_occurrence_ref");
    if (!copy) return platform::forward_error(copy);
    units[position->second].parent_hierarchy_occurrence_ref = std::move(*copy);
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
