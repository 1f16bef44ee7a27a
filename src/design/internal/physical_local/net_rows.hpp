#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/physical_local/harness_repeats.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local {

// The rows of a logical net in one physical occurrence.
struct PhysicalNetRows {
  std::vector<compiled_net::CompiledTerminal> terminals;
  std::vector<compiled_net::CompiledEndpoint> endpoints;
  std::vector<compiled_net::CompiledNetItem> active_items;
  std::vector<compiled_net::CompiledNetItem> removed_items;
  std::vector<compiled_net::CompiledNetItem> removed_harness_entries;
  std::vector<compiled_net::CompiledNetItem> lines;
  std::vector<compiled_net::CompiledNetItem> graphical_artifacts;
};

// The physical identifiers made from each logical terminal and endpoint, which the items that
// stand for them take over: a logical terminal id finds the row of the last terminal of that id,
// a logical endpoint id the rows made from its endpoint. The indexes borrow the logical net's ids
// and the spans the rows built.
struct PhysicalIdentifiers {
  ShortFirstIdIndex terminals;  // to a position in `terminal_rows`
  ShortFirstIdIndex endpoints;  // to a position in `endpoint_ranges`
  std::vector<std::pair<std::size_t, std::size_t>> endpoint_ranges;  // first row and count
  std::span<const compiled_net::CompiledTerminal> terminal_rows;
  std::span<const compiled_net::CompiledEndpoint> endpoint_rows;
};

// Every row of the net re-rooted under the physical net identifier, with the designators of the
// occurrence (and the part letter of a terminal of a multipart component), and a harness entry
// bound to Repeat values made into one endpoint per value.
DesignResult<PhysicalNetRows> build_physical_net_rows(const compiled_net::CompiledNet& net,
                                                      std::string_view physical_net_id,
                                                      const PhysicalOccurrenceContext& context,
                                                      const HarnessRepeatIndex& repeats, CompiledNetBudget& budget);

// A child identifier of the logical net moved under the physical one: the net identifier itself,
// or the net identifier followed by ":" and the rest.
DesignResult<std::string> reroot_child_identifier(std::string_view child_id, std::string_view logical_net_id,
                                                  std::string_view physical_net_id, CompiledNetBudget& budget);

// The first ":" + logical designator + ":" after the physical net identifier replaced by the
// physical designator; the identifier unchanged when it has none.
DesignResult<std::string> rewrite_pin_designator(std::string identifier, std::size_t search_from,
                                                 std::string_view logical_designator,
                                                 std::string_view physical_designator, CompiledNetBudget& budget);

// One physical item list.
DesignResult<std::vector<compiled_net::CompiledNetItem>> build_physical_net_items(
    const std::vector<compiled_net::CompiledNetItem>& items, std::string_view logical_net_id,
    std::string_view physical_net_id, const PhysicalOccurrenceContext& context, const PhysicalIdentifiers& identifiers,
    CompiledNetBudget& budget);

}  // namespace norvex::design::internal::physical_local
