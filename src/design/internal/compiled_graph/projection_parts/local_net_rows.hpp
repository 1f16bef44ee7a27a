#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// The terminal occurrence rows of each (net, page occurrence), by position in the graph's list.
// Keys are views of the net's id in the compiled design and of the page occurrence's id in the
// projection's page occurrences, which outlive the projection's tables.
using TerminalNetPageIndex = TextPairViewTable<std::vector<std::uint64_t>>;
// The local net occurrence row made for each (net, page occurrence), by position in the graph's
// local net occurrences; keyed as above.
using LocalNetReferenceIndex = TextPairViewTable<std::size_t>;

// The drawing element a net item stands for on its page, or the empty text for a removed item
// and for the ports and entries, which aggregate connectivity draws rather than one net.
std::string_view item_drawing_element_id(const compiled_design::CompiledNetItem& item);

// The endpoint roles that stand on a page as terminals of their own, drawn by their object.
inline bool port_like_role(std::string_view role) {
  return role == "port" || role == "power_port" || role == "sheet_entry" || role == "harness_entry";
}
// The drawn element that stands for an endpoint, or the empty text.
inline std::string_view endpoint_drawing_owner(const compiled_design::CompiledNetEndpoint& endpoint) {
  const std::string_view role = endpoint.role;
  if (port_like_role(role)) {
    return endpoint.object_id.empty() ? std::string_view(endpoint.element_id) : std::string_view(endpoint.object_id);
  }
  if (role == "harness_port") return {};
  return endpoint.element_id.empty() ? std::string_view(endpoint.object_id) : std::string_view(endpoint.element_id);
}

// Where a scalar local net stands: its id and its page's document with their hashes, and the
// document's page occurrences (none when it has no page occurrence). Taken by the walk that
// registers the net's elements, which has the net's row in hand; the later walks over the same
// nets read this instead of the row, its texts and the table of page occurrences again. Views of
// the compiled design's texts and of the projection's page occurrences, which outlive the walks.
struct LocalNetPlace {
  HashedText id;
  HashedText document;
  const std::vector<std::string>* pages = nullptr;
};

// One local net occurrence per scalar local net and page occurrence of its page where the net
// shows something: its id derived from the ids of its terminal occurrences there or, without
// any, from the drawing elements of its items that neither a component nor aggregate
// connectivity owns. The terminal occurrences covered learn the row's id. `places` holds where
// each of the nets stands, net by net.
DesignResult<LocalNetReferenceIndex> project_local_net_occurrences(
    GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
    std::span<const LocalNetPlace> places, const TerminalNetPageIndex& terminal_net_page_index, const TextPairSet& aggregate_elements);

}  // namespace norvex::design::internal::compiled_graph::projection_parts
