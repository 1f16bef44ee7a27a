#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"

namespace norvex::design::compiled_graph {

// A terminal reached by a net: the composite instances walked from the starting definition
// (outermost first; empty for a terminal of that definition) and the terminal's id.
struct InstantiatedTerminal {
  std::vector<std::string> instance_path;
  std::string terminal_ref;
  auto operator<=>(const InstantiatedTerminal&) const = default;
  bool operator==(const InstantiatedTerminal&) const = default;
};

// Every terminal one net reaches through its child nets, once per instance path, ordered by
// path (a prefix first) and then by terminal id. A child net met through two paths is walked
// once per path.
compile_errors::GraphContractResult<std::vector<InstantiatedTerminal>> collect_instantiated_net_terminals(
    const IndexedStructuralGraph& graph, std::string_view definition_id, std::string_view net_id);

}  // namespace norvex::design::compiled_graph
