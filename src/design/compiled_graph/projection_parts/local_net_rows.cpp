/*
 * Builds the local net occurrence rows, one for a net on a page where it has terminals or drawing
 * elements of its own. The id of a row is derived from the sorted ids of its terminals or, failing
 * those, from sorted selectors of its drawing elements. Terminal rows must already be in the graph
 * and indexed by net and page, since the finished id is written back into them. The index returned
 * gives the position of the row for a net and page, and has no entry where no row was made.
 */
#include "design/compiled_graph/projection_parts/local_net_rows.hpp"

#include <algorithm>

#include "design/budget.hpp"
#include "design/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_graph::projection_parts {

namespace {

constexpr std::string_view kLocalNetType = "sch.local_net_occurrence";

DesignResult<core::JsonValue> text_array(std::vector<std::string> texts) {
  core::JsonValue::Array values;
  if (!platform::try_reserve(values, texts.size())) return std::unexpected(projection_allocation("local_net_identity_key", texts.size()));
  for (std::string& text : texts) values.push_back(core::JsonValue::string(std::move(text)));
  return core::JsonValue::array(std::move(values));
}

}  // namespace

// Yields the drawing element an item stands for, or an empty view when the item is removed or is
// one of the port and entry kinds listed here. An item of kind "wire" with no element id and
// object id "W7" gives "W7"; the same item as a "port" gives nothing. The view points into the
// item, which must outlive it.
std::string_view item_drawing_element_id(const compiled_design::CompiledNetItem& item) {
  if (item.removed) return {};
  for (const std::string_view kind : {"port", "power_port", "sheet_entry", "harness_port", "harness_entry"}) {
    if (item.kind == kind) return {};
  }
  return item.element_id.empty() ? std::string_view(item.object_id) : std::string_view(item.element_id);
}

DesignResult<LocalNetReferenceIndex> project_local_net_occurrences(
    GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
    const TerminalNetPageIndex& terminal_net_page_index, const TextPairSet& aggregate_elements) {
  LocalNetReferenceIndex references;
  if (!platform::try_allocating([&] {
    references.reserve(terminal_net_page_index.size());
  })) {
    return std::unexpected(projection_allocation("local_net_reference_index", terminal_net_page_index.size()));
  }
  auto& terminals = state.graph.terminal_occurrences;
  for (const compiled_design::CompiledNetRow* net : scalar_local_nets) {
    // front() needs a document id to be present; project_local_nets refuses nets without exactly
    // one before it calls this.
    const std::string& document = net->physical_document_ids.front();
    const auto pages_found = state.physical_page_occurrences.find(document);
    if (pages_found == state.physical_page_occurrences.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical-local net page is absent"));
    }
    // Read in place: the local net rows add no page occurrence.
    for (const std::string& page : pages_found->second) {
      // An empty position list is valid and leads to the selectors below, but a pair with no entry
      // at all is a broken invariant.
      const auto found = terminal_net_page_index.find(TextPairView(net->id, page));
      if (found == terminal_net_page_index.end()) {
        return std::unexpected(invariant_failed(kGraphProjectionPhase, "terminal candidate set is absent"));
      }
      const std::vector<std::uint64_t>& positions = found->second;
      std::vector<std::string> refs;
      if (!platform::try_reserve(refs, std::max<std::size_t>(positions.size(), 4))) {
        return std::unexpected(projection_allocation("local_net_terminal_refs", positions.size()));
      }
      for (const std::uint64_t q : positions) {
        auto ref = join_projection_string(state, {terminals[q].id}, false, "local_net_terminal_ref");
        if (!ref) return platform::forward_error(ref);
        refs.push_back(std::move(*ref));
      }
      // The id is derived from this list, so sorting keeps it independent of the order in which
      // the terminals were projected.
      std::sort(refs.begin(), refs.end());

      std::vector<std::string> selectors;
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
          const TextPairView pair(document, element);
          // Elements that belong to a component or are aggregate would not tell this net apart, so
          // they give no selector.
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
          // The iterator steps on before extract invalidates the node it pointed to, and the node
          // handle lets the text be moved out of the set. The set promises no order, hence the
          // sort that follows.
          selectors.push_back(std::move(seen.extract(node++).value()));
        }
        std::sort(selectors.begin(), selectors.end());
      }
      if (refs.empty() && selectors.empty()) continue;

      // Read before refs is moved from on the next line; the member name chosen with it keeps the
      // two kinds of list distinct in the topology.
      const bool by_terminals = !refs.empty();
      auto members = text_array(by_terminals ? std::move(refs) : std::move(selectors));
      if (!members) return platform::forward_error(members);
      core::JsonValue topology = core::JsonValue::object();
      if (auto reserved = reserve_items(topology.as_object(), 2, kGraphProjectionPhase, "local_net_topology");
          !reserved) {
        return platform::forward_error(reserved);
      }
      topology.as_object().emplace_back(by_terminals ? "terminal_occurrence_refs" : "graphical_selectors",
                                        std::move(*members));
      // Has to stay the last member: the row takes its page text from back() once the id is
      // derived.
      topology.as_object().emplace_back("page_occurrence_ref", core::JsonValue::string(page));
      auto id = identity::source::derive_graph_row_id(state, identity::StableIdentityKind::LocalNetOccurrence, kLocalNetType,
                                              topology);
      if (!id) return platform::forward_error(id);
      if (auto room = reserve_one_more(state.graph.local_net_occurrences, "graph_local_net_occurrences"); !room) {
        return platform::forward_error(room);
      }
      auto source_identity = identity::source::source_identity_from_pairs({{identity::source::kCompiledNetKey, net->id}});
      if (!source_identity) return platform::forward_error(source_identity);
      ProjectionSize size;
      // The name is counted twice because the row keeps it as both display and qualified name: a
      // name of 4 bytes takes 8.
      size.text(*id).text(kLocalNetType).text(page).text(net->name).text(net->name).texts(net->aliases);
      if (auto charged = charge_graph_row(state, size, *source_identity); !charged) {
        return platform::forward_error(charged);
      }

      json_output::GraphLocalNetOccurrence row;
      FieldCopier copy(kGraphProjectionPhase);
      copy(row.id, *id, "local_net_occurrence_id");
      copy(row.display_name, net->name, "local_net_display_name");
      copy(row.qualified_name, net->name, "local_net_qualified_name");
      if (!copy.result()) return std::unexpected(copy.result().error());
      auto aliases = try_copy_string_list(net->aliases, "local_net_aliases");
      if (!aliases) return platform::forward_error(aliases);
      row.aliases = std::move(*aliases);
      row.page_occurrence_ref = topology.as_object().back().second.take_string();
      row.source_identity = std::move(*source_identity);
      // Taken before the push, so it is the new row's position: 5 with five rows present.
      const std::size_t occurrence = state.graph.local_net_occurrences.size();
      state.graph.local_net_occurrences.push_back(std::move(row));
      if (!platform::try_allocating([&] {
        references.insert_or_assign(TextPairView(net->id, page), occurrence);
      })) {
        return std::unexpected(projection_allocation("local_net_reference_index", id->size()));
      }

      // Each terminal here gets its own copy of the id, charged before it is made; an id of 40
      // bytes on 3 terminals adds 120. This is why the id was copied into the row above and not
      // moved.
      for (const std::uint64_t q : positions) {
        if (auto charged = charge_graph_strings(state, id->size()); !charged) {
          return platform::forward_error(charged);
        }
        auto ref = try_copy_string(*id, kGraphProjectionPhase, "terminal_local_net_occurrence_ref");
        if (!ref) return platform::forward_error(ref);
        terminals[q].local_net_occurrence_ref = std::move(*ref);
      }
    }
  }
  return references;
}

}  // namespace norvex::design::compiled_graph::projection_parts
