#pragma once

// Ties one connector of a child board, which a multi-board system pairs with another board, to
// the one canonical net of that board its pin joins.

#include <cstddef>
#include <string_view>

#include "design/prepared_design/prepared_design.hpp"
#include "design/source_identity.hpp"

namespace norvex::design::prepared_design {

// The connector, its resolution and the reasons of an unresolved one are the design's own
// (source_identity.hpp); this is the one error of the resolution.
inline constexpr std::string_view kNotInEndpointSourceGroup = "paired connector does not belong to endpoint source group";

// Resolves the connector against the pairing row at `pairing_row`. The row must belong to the
// connector's endpoint source group (its physical document lies in the connector's document,
// its component is the connector's and carries System = Connector), else the one error; every
// other outcome is a resolution, so that the caller can report an unresolved connector and go on.
PreparedDesignResult<EndpointResolution> resolve_paired_connector_endpoints(const PreparedDesign& design,
                                                                            const PairedConnector& connector,
                                                                            std::size_t pairing_row);

}  // namespace norvex::design::prepared_design
