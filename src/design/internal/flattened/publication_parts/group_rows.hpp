#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// The published flat net of one group: its physical-local nets and link nets are claimed out
// of the two indexes (a net belongs to one flat net only), the physical sources put in order
// (by ordinal in the hierarchical modes; else power sources first, the primary power name
// ahead, then port sources by their least port name, then the rest), their evidence merged,
// duplicates removed in first-occurrence order, and the row named after the group. A group
// whose nets carry no terminal is published only when its merged facts allow it. The row takes
// the group's source ids over, charged as the copies they replace: the groups are let go once the
// flat nets are published, and the ids would otherwise stand twice until then.
DesignResult<std::optional<CompiledNet>> build_flat_net_row(FlatGroup& group, OwnedNetIndex& physical_nets,
                                                            OwnedNetIndex& link_nets, std::string_view hierarchy_mode,
                                                            PublicationBudget& budget);
// The same with the group's sources already found: `places` holds the place in `physical_nets` of
// each of the group's sources, in the group's order (see place_owned_nets), so that no source id
// is hashed or compared again. Charges and refusals are those of the lookup by id.
DesignResult<std::optional<CompiledNet>> build_flat_net_row(FlatGroup& group, std::span<const std::uint64_t> places,
                                                            OwnedNetIndex& physical_nets, OwnedNetIndex& link_nets,
                                                            std::string_view hierarchy_mode,
                                                            PublicationBudget& budget);

// (not f0 or f6) and (not f2 or f3 or f4) and (not f1 or f3 or f5) and (not f7 or f8) and
// (f4 or f6 or f9).
bool terminal_less_row_is_published(const TerminalLessFacts& facts);

// The smallest non-empty port name of the endpoints (case ignored), one name test for each
// named port after the first.
DesignResult<std::string_view> least_port_name(const std::vector<CompiledEndpoint>& endpoints,
                                               PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
