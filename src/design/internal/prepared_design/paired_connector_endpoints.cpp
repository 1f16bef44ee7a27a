/*
 * Finds the one terminal and net that a paired connector's pin joins in a prepared design. The
 * terminal members are first sorted by pin into an index that can serve many lookups. A resolution
 * then checks that the pairing row belongs to the connector, that the row lists the pin, and which
 * distinct terminal and net identities the pin's members lead to. Exactly one such pair resolves
 * the connector; none or several give an unresolved result with its reason, and only a row outside
 * the connector's group is an error.
 */
#include "design/internal/prepared_design/paired_connector_endpoints.hpp"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"

namespace norvex::design::internal::prepared_design {

namespace {

// Name and value must match within one parameter, both without regard to case, so system =
// CONNECTOR counts while System = Module does not.
bool is_system_connector(const ComponentPairingRow& row) {
  return std::any_of(row.parameters.begin(), row.parameters.end(), [](const auto& parameter) {
    return naming::compare_ignore_case(parameter.first, "System") == 0 &&
           naming::compare_ignore_case(parameter.second, "Connector") == 0;
  });
}

// The first physical document of that id decides, even where two share it.
const compiled_design::CompiledPhysicalDocumentRow* first_physical_document(const compiled_design::CompiledDesign& design,
                                                                            std::string_view id) {
  const auto found = std::find_if(design.physical_documents.begin(), design.physical_documents.end(),
                                  [&](const auto& document) { return document.id == id; });
  return found == design.physical_documents.end() ? nullptr : &*found;
}

// Follows the row's physical document to its source path and from there to the document identity,
// which must equal the connector's. A failed lookup on the way means the row is not in the group.
bool in_endpoint_source_group(const PreparedDesign& design, const PairedConnector& connector, const ComponentPairingRow& row) {
  if (row.component_source_id != connector.component_source_id || !is_system_connector(row)) return false;
  const auto* physical = first_physical_document(design.compiled_design, row.physical_document_id);
  if (physical == nullptr) return false;
  const auto identity = design.document_identities.find(physical->source_path);
  // A path can be listed with no identity, so the optional is tested before it is read; such a
  // document matches no connector.
  return identity != design.document_identities.end() && identity->second && *identity->second == connector.document_id;
}

// The row comes last as a tie-breaker: std::sort is not stable, and this keeps members of one pin
// in the design's order. The first three fields must stay in the order that the lookup in `of`
// compares them.
auto member_key(const PairedConnectorMembers::Member& member) {
  return std::tie(member.pin_unique_id, member.component_key, member.physical_document_id, member.row);
}

}  // namespace

PairedConnectorMembers::PairedConnectorMembers(const PreparedDesign& design) {
  // A design not yet assembled has no terminals to pair.
  if (!design.source_details) return;
  const auto& rows = design.source_details->terminal_partitions.terminal_members;
  core::reserve_bounded(members_, rows.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto& member = rows[row].member;
    members_.push_back(Member{member.pin_unique_id, member.component_key.view(), member.physical_document_id.view(), row});
  }
  std::sort(members_.begin(), members_.end(),
            [](const Member& left, const Member& right) { return member_key(left) < member_key(right); });
}

std::span<const PairedConnectorMembers::Member> PairedConnectorMembers::of(std::string_view component_key,
                                                                           std::string_view physical_document_id,
                                                                           std::string_view pin_unique_id) const {
  const auto pin = [](const Member& member) {
    return std::tie(member.pin_unique_id, member.component_key, member.physical_document_id);
  };
  // The pin comes first here, unlike in the parameter list, to match the sort order.
  const auto wanted = std::tie(pin_unique_id, component_key, physical_document_id);
  // Two binary searches bound the run of equal keys. For pins PA, PA, PB under one component and
  // document, a search for PB gives positions 2 to 3; a pin that is absent gives an empty span.
  const auto first = std::partition_point(members_.begin(), members_.end(), [&](const Member& m) { return pin(m) < wanted; });
  const auto last = std::partition_point(first, members_.end(), [&](const Member& m) { return pin(m) == wanted; });
  return {first, last};
}

PreparedDesignResult<EndpointResolution> resolve_paired_connector_endpoints(const PreparedDesign& design,
                                                                            const PairedConnectorMembers& members,
                                                                            const PairedConnector& connector,
                                                                            std::size_t pairing_row) {
  // Only the requested row's membership decides; the other rows of the group never change the
  // answer for this one.
  if (pairing_row >= design.component_pairings.size() ||
      !in_endpoint_source_group(design, connector, design.component_pairings[pairing_row])) {
    return std::unexpected(PreparedDesignError::selection(std::string(kNotInEndpointSourceGroup)));
  }
  const ComponentPairingRow& row = design.component_pairings[pairing_row];

  // An empty pin identity is refused before the search, so it cannot match a listed pin whose
  // identity is empty too.
  const bool pin_listed =
      !connector.pin_source_identity.empty() &&
      std::any_of(row.pins.begin(), row.pins.end(),
                  [&](const ComponentPairingPin& pin) { return pin.pin_source_identity == connector.pin_source_identity; });
  if (!pin_listed) {
    return unresolved_paired_endpoint(connector, EndpointReasonKind::PinSource, kPinSourceIdentityUnavailable);
  }

  // These views point into the design's identity maps; the result copies the chosen pair into
  // strings of its own.
  std::vector<std::pair<std::string_view, std::string_view>> memberships;
  if (design.source_details) {
    const auto& identities = design.source_details->document_source_identities;
    const auto& terminal_members = design.source_details->terminal_partitions.terminal_members;
    for (const auto& found : members.of(row.component_key, row.physical_document_id, connector.pin_source_identity)) {
      // The stored position is used without a bounds check, so the terminal members must not have
      // changed since the index was built.
      const auto& member_row = terminal_members[found.row];
      const auto& member = member_row.member;
      const auto terminal = identities.terminals.find(prepared_parent_interface::TerminalKey{member.component_key, member.pin});
      const auto net = identities.nets.find(member_row.net_id);
      // A member counts only when both its terminal and its net have an identity. A pin whose
      // members all lack one ends up with no membership.
      if (terminal == identities.terminals.end() || net == identities.nets.end()) continue;
      memberships.emplace_back(terminal->second, net->second);
    }
  }
  // Sorting brings equal pairs together, which std::unique needs. Three rows giving (t-1, net-1)
  // shrink to one and resolve, while (t-2, net-2) and (t-2, net-3) stay two.
  std::sort(memberships.begin(), memberships.end());
  memberships.erase(std::unique(memberships.begin(), memberships.end()), memberships.end());

  if (memberships.empty()) {
    return unresolved_paired_endpoint(connector, EndpointReasonKind::Membership, kCanonicalNetMembershipUnavailable);
  }
  // Pairs are compared whole, so two different terminals on the same net are ambiguous as well.
  if (memberships.size() > 1) {
    return unresolved_paired_endpoint(connector, EndpointReasonKind::Ambiguous, kCanonicalPinMembershipAmbiguous);
  }
  // Success carries the same Membership kind as a missing membership; the empty reason and the
  // filled terminal and net tell them apart.
  return EndpointResolution{connector.document_id,
                            connector.component_source_id,
                            connector.pin_source_identity,
                            std::string(memberships.front().first),
                            std::string(memberships.front().second),
                            std::nullopt,
                            EndpointReasonKind::Membership};
}

}  // namespace norvex::design::internal::prepared_design
