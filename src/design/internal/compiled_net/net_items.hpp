#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/compiled_net/adapter.hpp"
#include "design/internal/compiled_net/compiled_identifier.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_net {

// The builders of the item lists of a logical net and the copies they share. Every failed
// reservation is AllocationFailed {"compiled_net_adapter", the resource given, its size}.

DesignResult<std::vector<CompiledNetItem>> reserve_item_list(std::uint64_t count, std::string_view resource);

// (kind or role, element id) pairs: the objects a net already lists as endpoints, or links as
// drawn artifacts. A role of "harness_power" counts as "power_port".
using KindedElement = std::pair<std::string_view, std::string_view>;
std::string_view interface_kind_of_role(std::string_view role);

// The six element-id lists of a local net, each with the item kind it stands for.
struct ElementList {
  std::string_view kind;
  const std::vector<std::string>* ids;
};
std::array<ElementList, 6> element_lists(const LogicalLocalNet& net);

// One item per terminal, in terminal order, into `active_items`.
DesignResult<void> push_terminal_items(std::span<const CompiledTerminal> terminals,
                                       std::vector<CompiledNetItem>& active_items);

// One link per drawn object of the net that is not already an endpoint: wires into `lines`, the
// other kinds into `graphical_artifacts`. `graphical_pairs` are the pairs of those objects,
// sorted and each once; an object the net lists again is linked where it is listed first.
DesignResult<void> push_graphical_artifact_links(std::string_view net_id, const LogicalLocalNet& net,
                                                 std::span<const KindedElement> graphical_pairs,
                                                 std::vector<CompiledNetItem>& lines,
                                                 std::vector<CompiledNetItem>& graphical_artifacts,
                                                 CompiledNetBudget& budget);

// One removed item per removed source object that belonged to the net, in their order.
DesignResult<void> push_associated_removed_items(std::string_view net_id,
                                                 std::span<const RemovedSourceObject* const> removed,
                                                 std::vector<CompiledNetItem>& removed_items,
                                                 CompiledNetBudget& budget);

// The item lists of the net's endpoints: a bus member already carried by a labelled source gives
// none, a sheet entry among the document's removed entries becomes a removed item, a harness
// entry goes to the removed harness entries, and a net label inside a harness takes the authored
// text of its matching signal-harness name candidate.
struct EndpointItemLists {
  std::vector<CompiledNetItem>& active_items;
  std::vector<CompiledNetItem>& removed_items;
  std::vector<CompiledNetItem>& removed_harness_entries;
};
DesignResult<void> push_endpoint_items(std::span<const CompiledEndpoint> endpoints,
                                       std::span<const std::string> removed_sheet_entry_keys,
                                       std::string_view document_schematic_id,
                                       std::span<const HarnessNameCandidate> candidates, EndpointItemLists lists,
                                       CompiledNetBudget& budget);

}  // namespace norvex::design::internal::compiled_net
