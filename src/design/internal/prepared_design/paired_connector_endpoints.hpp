#pragma once

// Ties one connector of a child board, which a multi-board system pairs with another board, to
// the one canonical net of that board its pin joins.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/source_names.hpp"

namespace norvex::design::internal::prepared_design {

// The connector, its resolution and the reasons of an unresolved one are the design's own
// (source_names.hpp); this is the one error of the resolution.
inline constexpr std::string_view kNotInEndpointSourceGroup = "paired connector does not belong to endpoint source group";

// A design's terminal members by the pin each holds (its component, physical document and pin
// UniqueID), built once for every connector resolved against that design, so that a connector
// reads only the members of its own pin. It holds views into the design, which must outlive it.
class PairedConnectorMembers {
 public:
  struct Member {
    std::string_view pin_unique_id;
    std::string_view component_key;
    std::string_view physical_document_id;
    // The member's row in the design's terminal members.
    std::size_t row = 0;
  };

  explicit PairedConnectorMembers(const PreparedDesign& design);

  // The members of that pin, in the design's order.
  std::span<const Member> of(std::string_view component_key, std::string_view physical_document_id,
                             std::string_view pin_unique_id) const;

 private:
  std::vector<Member> members_;
};

// Resolves the connector against the pairing row at `pairing_row`, with `members` built from the
// same design. The row must belong to the
// connector's endpoint source group (its physical document lies in the connector's document,
// its component is the connector's and carries System = Connector), else the one error; every
// other outcome is a resolution, so that the caller can report an unresolved connector and go on.
PreparedDesignResult<EndpointResolution> resolve_paired_connector_endpoints(const PreparedDesign& design,
                                                                            const PairedConnectorMembers& members,
                                                                            const PairedConnector& connector,
                                                                            std::size_t pairing_row);

}  // namespace norvex::design::internal::prepared_design
