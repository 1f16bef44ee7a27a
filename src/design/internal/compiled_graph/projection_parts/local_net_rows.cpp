#include "design/internal/compiled_graph/projection_parts/local_net_rows.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

constexpr std::string_view kLocalNetType = "sch.local_net_occurrence";

}  // namespace

std::string_view item_drawing_element_id(const compiled_design::CompiledNetItem& item) {
  if (item.removed) return {};
  for (const std::string_view kind : {"port", "power_port", "sheet_entry", "harness_port", "harness_entry"}) {
    if (item.kind == kind) return {};
  }
  return item.element_id.empty() ? std::string_view(item.object_id) : std::string_view(item.element_id);
}

DesignResult<LocalNetReferenceIndex> project_local_net_occurrences(
    GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
    std::span<const LocalNetPlace> places, const TerminalNetPageIndex& terminal_net_page_index,
    const TextPairSet& aggregate_elements) {
  LocalNetReferenceIndex references;
  if (!references.try_reserve(terminal_net_page_index.size())) {
    return std::unexpected(projection_allocation("local_net_reference_index", terminal_net_page_index.size()));
  }
  // Each (net, page occurrence) of the index makes one row at most: the list, kept to the end of
  // the compile, is sized once.
  const std::size_t most = state.graph.local_net_occurrences.size() + terminal_net_page_index.size();
  if (!platform::try_reserve(state.graph.local_net_occurrences, most)) {
    return std::unexpected(projection_allocation("graph_local_net_occurrences", most));
  }
  auto& terminals = state.graph.terminal_occurrences;
  std::vector<std::string_view> refs;  // its room kept from one net to the next
  // The index was filled by the same walk over the same nets and pages, so its entries are
  // met in order.
  std::size_t next_net_page = 0;
  for (std::size_t n = 0; n < scalar_local_nets.size(); ++n) {
    const compiled_design::CompiledNetRow* net = scalar_local_nets[n];
    const LocalNetPlace& place = places[n];
    if (place.pages == nullptr) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical-local net page is absent"));
    }
    // Read in place: the local net rows add no page occurrence. Each page is hashed once for
    // the look-ups of its pair with the net.
    for (const std::string& page : *place.pages) {
      const HashedTextPair net_page(place.id, HashedText(page));
      const std::vector<std::uint64_t>* found = terminal_net_page_index.find_in_order(net_page, next_net_page);
      if (found == nullptr) {
        return std::unexpected(invariant_failed(kGraphProjectionPhase, "terminal candidate set is absent"));
      }
      const std::vector<std::uint64_t>& positions = *found;
      // Views of the terminal rows' ids, charged as the copies they once were: the rows below add
      // no terminal, so the ids stay where they are while the views are read.
      refs.clear();
      if (!platform::try_reserve(refs, std::max<std::size_t>(positions.size(), 4))) {
        return std::unexpected(projection_allocation("local_net_terminal_refs", positions.size()));
      }
      for (const std::uint64_t q : positions) {
        if (auto charged = charge_projection_string(state, {terminals[q].id}); !charged) {
          return platform::forward_error(charged);
        }
        refs.push_back(terminals[q].id);
      }
      std::sort(refs.begin(), refs.end());

      std::vector<std::string> selectors;
      std::vector<std::string_view> selector_views;
      if (refs.empty()) {
        TextSet seen;
        if (!platform::try_allocating([&] {
          seen.reserve(net->items.size());
        })) {
          return std::unexpected(projection_allocation("local_net_graphical_selectors", net->items.size()));
        }
        for (const compiled_design::CompiledNetItem& item : net->items) {
          const std::string_view element = item_drawing_element_id(item);
          if (element.empty()) continue;
          // The document's hash is the place's; the element is hashed once for both tables.
          const HashedTextPair pair(place.document, HashedText(element));
          if (state.component_owned_drawings.contains(pair) || aggregate_elements.contains(pair)) continue;
          auto selector = join_projection_string(state, {"sch.dwg_scene", kUnitSeparator, element}, false,
                                                 "local_net_graphical_selector");
          if (!selector) return platform::forward_error(selector);
          if (!platform::try_allocating([&] {
            seen.insert(std::move(*selector));
          })) {
            return std::unexpected(projection_allocation("local_net_graphical_selectors", 1));
          }
        }
        if (!platform::try_reserve(selectors, std::max<std::size_t>(seen.size(), 4))) {
          return std::unexpected(projection_allocation("local_net_graphical_selectors", seen.size()));
        }
        for (auto node = seen.begin(); node != seen.end();) {
          selectors.push_back(std::move(seen.extract(node++).value()));
        }
        std::sort(selectors.begin(), selectors.end());
        if (!platform::try_allocating([&] { selector_views.assign(selectors.begin(), selectors.end()); })) {
          return std::unexpected(projection_allocation("local_net_graphical_selectors", selectors.size()));
        }
      }
      if (refs.empty() && selectors.empty()) continue;

      using identity::source::topology_list;
      using identity::source::topology_text;
      // The members in the byte order of their keys.
      auto id = refs.empty() ? identity::source::derive_graph_row_id_from_members(
                                   state, identity::StableIdentityKind::LocalNetOccurrence, kLocalNetType,
                                   {topology_list("graphical_selectors", selector_views),
                                    topology_text("page_occurrence_ref", page)})
                             : identity::source::derive_graph_row_id_from_members(
                                   state, identity::StableIdentityKind::LocalNetOccurrence, kLocalNetType,
                                   {topology_text("page_occurrence_ref", page),
                                    topology_list("terminal_occurrence_refs", refs)});
      if (!id) return platform::forward_error(id);
      if (auto room = reserve_one_more(state.graph.local_net_occurrences, "graph_local_net_occurrences"); !room) {
        return platform::forward_error(room);
      }
      // The row's source identity is made in the row, which is filled once its charge is made.
      json_output::GraphLocalNetOccurrence row;
      if (auto made = identity::source::assign_source_identity_from_pairs(
              row.source_identity, {{identity::source::kCompiledNetKey, net->id}});
          !made) {
        return platform::forward_error(made);
      }
      ProjectionSize size;
      size.text(*id).text(kLocalNetType).text(page).text(net->name).text(net->name).texts(net->aliases);
      if (auto charged = charge_graph_row(state, size, row.source_identity); !charged) {
        return platform::forward_error(charged);
      }

      FieldCopier copy(kGraphProjectionPhase);
      row.id = std::move(*id);
      auto page_ref = state.page_refs.share(page);
      if (!page_ref) return std::unexpected(projection_allocation("local_net_page_ref", 1));
      row.page_occurrence_ref = std::move(*page_ref);
      copy(row.display_name, net->name, "local_net_display_name");
      copy(row.qualified_name, net->name, "local_net_qualified_name");
      if (!copy.result()) return platform::forward_error(copy.result());
      auto aliases = try_copy_string_list(net->aliases, "local_net_aliases");
      if (!aliases) return platform::forward_error(aliases);
      row.aliases = std::move(*aliases);
      const std::size_t occurrence = state.graph.local_net_occurrences.size();
      state.graph.local_net_occurrences.push_back(std::move(row));
      const json_output::GraphRowId& net_occurrence_id = state.graph.local_net_occurrences.back().id;
      // A later row for the same (net, page occurrence) takes its place.
      const auto referenced = references.try_emplace(net_page, occurrence);
      if (!referenced) {
        return std::unexpected(projection_allocation("local_net_reference_index", net_occurrence_id.size()));
      }
      *referenced->first = occurrence;

      for (const std::uint64_t q : positions) {
        if (auto charged = charge_graph_strings(state, net_occurrence_id.size()); !charged) {
          return platform::forward_error(charged);
        }
        terminals[q].local_net_occurrence_ref = net_occurrence_id;
      }
    }
  }
  return references;
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
