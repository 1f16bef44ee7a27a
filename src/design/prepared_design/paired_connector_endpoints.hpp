#pragma once

// Ties one connector of a child board, which a multi-board system pairs with another board, to
// the one canonical net of that board its pin joins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/prepared_design/prepared_design.hpp"

namespace norvex::design::prepared_design {

inline constexpr std::string_view kNotInEndpointSourceGroup = "paired connector does not belong to endpoint source group";
inline constexpr std::string_view kCanonicalNetMembershipUnavailable = "canonical net membership unavailable";
inline constexpr std::string_view kPinSourceIdentityUnavailable = "pin source identity unavailable";
inline constexpr std::string_view kCanonicalPinMembershipAmbiguous = "canonical pin membership ambiguous";

// A connector as the system names it: the unique id of the schematic document holding its
// component, the component's source id and the pin's source id.
struct PairedConnector {
  std::string document_id;
  std::string component_source_id;
  std::string pin_source_identity;
};

enum class EndpointReasonKind : std::uint8_t { Membership = 0, PinSource = 1, Ambiguous = 2 };

// Resolved: both identities and no reason. Unresolved: neither, and the reason with its kind.
struct EndpointResolution {
  std::string document_id;
  std::string component_source_id;
  std::string pin_source_identity;
  std::optional<std::string> terminal_identity;
  std::optional<std::string> net_identity;
  std::optional<std::string> reason;
  EndpointReasonKind reason_kind = EndpointReasonKind::Membership;
  bool operator==(const EndpointResolution&) const = default;
};

// Resolves the connector against the pairing row at `pairing_row`. The row must belong to the
// connector's endpoint source group (its physical document lies in the connector's document,
// its component is the connector's and carries System = Connector), else the one error; every
// other outcome is a resolution, so that the caller can report an unresolved connector and go on.
PreparedDesignResult<EndpointResolution> resolve_paired_connector_endpoints(const PreparedDesign& design,
                                                                            const PairedConnector& connector,
                                                                            std::size_t pairing_row);

}  // namespace norvex::design::prepared_design
