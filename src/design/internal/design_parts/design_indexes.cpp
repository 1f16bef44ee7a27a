/*
 * Builds the lookup tables between drawing ids, component designators and net names from rows that
 * are already finished. Drawing ids are gathered from two sources, the component rows and the
 * graph's links to component occurrences, and are then split into a table of lists and a table of
 * single answers. The nets are walked once to fill both directions between designators and names.
 * The working maps hold views into the inputs, and text is copied out when the entries are made,
 * so the inputs must stay in place until the function returns.
 */
#include "design/internal/design_parts/design_indexes.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "design/internal/budget.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

// Keys are views: whatever text is used as a key must outlive the map, so a temporary string must
// not be used as one.
template <class Value>
using ViewMap = std::unordered_map<std::string_view, Value, core::StringHash, std::equal_to<>>;
using ViewSet = std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>;


// Copies the names out of the set and puts them in byte order, since the set itself has no fixed
// order.
std::vector<std::string> sorted_texts(const ViewSet& set) {
  std::vector<std::string> list(set.begin(), set.end());
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

DesignResult<DesignIndexes> build_design_indexes(std::span<const DesignComponent> components,
                                                 std::span<const DesignNet> nets,
                                                 const compiled_graph::CompiledSchematicGraph& graph) {
  ViewMap<std::vector<std::string>> svg_index;
  ViewMap<std::string_view> occurrence_designators;
  if (!platform::try_allocating([&] {
    svg_index.reserve(components.size() + graph.graphical_artifact_links.size());
  })) {
    return std::unexpected(
        allocation_failed(kDesignB0Phase, "svg_index", components.size() + graph.graphical_artifact_links.size()));
  }
  if (!platform::try_allocating([&] {
    for (const DesignComponent& component : components) {
      // Three tests for three cases: the member is absent, it is present without a value, or its
      // value is empty text, as for a netlist part with no compiled component.
      if (component.svg_id && *component.svg_id && !(*component.svg_id)->empty()) {
        svg_index[**component.svg_id].push_back(component.designator);
      }
    }
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "svg_index", 1));
  }
  if (!platform::try_allocating([&] {
    occurrence_designators.reserve(graph.component_occurrences.size());
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "component_designators", graph.component_occurrences.size()));
  }
  for (const auto& o : graph.component_occurrences) {
    // The display designator is preferred and the physical one stands in when it is empty. If both
    // are empty the stored view is empty, and the link loop passes it over. A repeated occurrence
    // id keeps the later designator.
    occurrence_designators.insert_or_assign(o.id, o.display_designator.empty() ? std::string_view(o.physical_designator)
                                                                               : std::string_view(o.display_designator));
  }
  const bool allocated = platform::try_allocating([&] {
    for (const auto& link : graph.graphical_artifact_links) {
      if (link.target_type != "sch.component_occurrence") continue;
      const auto found = occurrence_designators.find(link.target_ref);
      if (found == occurrence_designators.end() || found->second.empty() || link.element_id.empty()) continue;
      // The designator may already be listed under this id from the component rows; the repeats
      // are removed further down.
      svg_index[link.element_id].emplace_back(found->second);
    }
  });
  if (!allocated) return std::unexpected(allocation_failed(kDesignB0Phase, "svg_index", 1));

  std::vector<json_output::StringMap::Entry> single;
  std::vector<json_output::StringListMap::Entry> all;
  if (auto reserved = reserve_items(all, svg_index.size(), kDesignB0Phase, "svg_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (auto& [svg, designators] : svg_index) {
    auto unique = unique_sorted_strings(std::move(designators));
    if (!unique) return platform::forward_error(unique);
    // Counted after repeats are gone: U1 listed twice is one designator and goes into both tables,
    // while U1 and U2 go only into the table of lists. The copy of the front entry has to come
    // before the list is moved on the next line.
    if (unique->size() == 1) single.emplace_back(std::string(svg), unique->front());
    all.emplace_back(std::string(svg), std::move(*unique));
  }

  ViewMap<ViewSet> designator_nets;
  std::vector<json_output::StringListMap::Entry> net_components;
  const bool indexed = platform::try_allocating([&] {
    for (const DesignNet& net : nets) {
      if (net.name.empty()) continue;
      ViewSet designators;
      designators.reserve(net.terminals.size());
      for (const DesignTerminal& terminal : net.terminals) {
        if (terminal.designator.empty()) continue;
        designators.insert(terminal.designator);
        // This direction gathers over nets of the same name, where the other keeps the last. With
        // two nets named VCC, the first on U1 and the second on U2, both parts list VCC but VCC
        // lists only U2.
        designator_nets[terminal.designator].insert(net.name);
      }
      // A later net of the same name replaces the earlier entry: the map keeps the last.
      net_components.emplace_back(net.name, sorted_texts(designators));
    }
  });
  if (!indexed) return std::unexpected(allocation_failed(kDesignB0Phase, "component_to_nets", 1));
  std::vector<json_output::StringListMap::Entry> component_nets;
  if (auto reserved = reserve_items(component_nets, designator_nets.size(), kDesignB0Phase, "component_to_nets");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& [designator, names] : designator_nets) {
    auto unique = unique_sorted_strings(sorted_texts(names));
    if (!unique) return platform::forward_error(unique);
    component_nets.emplace_back(std::string(designator), std::move(*unique));
  }
  DesignIndexes indexes;
  indexes.svg_to_component = json_output::StringMap::from_entries(std::move(single));
  indexes.svg_to_components = json_output::StringListMap::from_entries(std::move(all));
  indexes.component_to_nets = json_output::StringListMap::from_entries(std::move(component_nets));
  indexes.net_to_components = json_output::StringListMap::from_entries(std::move(net_components));
  return indexes;
}

}  // namespace norvex::design::internal::design_parts
