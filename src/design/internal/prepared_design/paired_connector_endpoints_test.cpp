#include "design/internal/prepared_design/paired_connector_endpoints.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/prepared_design/prepared_rows.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

namespace ppi = prepared_parent_interface;

ppi::TerminalMemberRow member(std::string net, std::string component, std::string page, std::string pin_unique_id,
                              std::string pin) {
  ppi::TerminalMemberRow row;
  row.net_id = std::move(net);
  row.member.component_key = std::move(component);
  row.member.physical_document_id = std::move(page);
  row.member.pin_unique_id = std::move(pin_unique_id);
  row.member.pin = std::move(pin);
  return row;
}

// A board whose connector J1 (component source id "J1SRC", pins "PA" and "PB") lies on page P1
// of the document known as "DOC1".
PreparedDesign board() {
  PreparedDesign design;
  design.compiled_design.physical_documents.resize(3);
  design.compiled_design.physical_documents[0].id = "P1";
  design.compiled_design.physical_documents[0].source_path = "Main.SchDoc";
  design.compiled_design.physical_documents[1].id = "P2";
  design.compiled_design.physical_documents[1].source_path = "Other.SchDoc";
  // A second document of the first id: only the first decides.
  design.compiled_design.physical_documents[2].id = "P1";
  design.compiled_design.physical_documents[2].source_path = "Other.SchDoc";
  design.document_identities = {{"Main.SchDoc", "DOC1"}, {"Other.SchDoc", "DOC2"}};

  const std::vector<std::pair<std::string, std::string>> connector = {{"Value", "x"}, {"system", "CONNECTOR"}};
  const std::vector<ComponentPairingPin> pins = {{"PA"}, {"PB"}, {"PC"}, {"PD"}};
  design.component_pairings = {
      {"P1", "J1SRC", "cJ1", connector, pins},                        // 0: the connector
      {"P1", "J1SRC", "cJ1", {{"System", "Module"}}, pins},           // 1: not a connector
      {"P2", "J1SRC", "cJ1", connector, pins},                        // 2: in another document
      {"P1", "J2SRC", "cJ2", connector, pins},                        // 3: another component
      {"P7", "J1SRC", "cJ1", connector, pins},                        // 4: a page the design lacks
  };
  design.source_details.emplace();
  design.source_details->terminal_partitions.terminal_members = {
      member("N1", "cJ1", "P1", "PA", "1"),
      member("N1", "cJ1", "P1", "PA", "1"),  // the same pair again
      member("N1", "cJ1", "P2", "PA", "1"),  // another page
      member("N2", "cJ1", "P1", "PB", "2"),
      member("N3", "cJ1", "P1", "PB", "2"),  // the same pin on a second net
      member("N9", "cJ1", "P1", "PC", "3"),  // a net without identity
      member("N2", "cJ2", "P1", "PA", "1"),  // another component's pin of the same UniqueID
      member("N1", "cJ1", "P1", "PA", "1"),  // the first pair once more, after the others
  };
  design.source_details->document_source_identities.terminals = {
      {{"cJ1", "1"}, "t-1"}, {{"cJ1", "2"}, "t-2"}, {{"cJ1", "3"}, "t-3"}, {{"cJ2", "1"}, "t-9"}};
  design.source_details->document_source_identities.nets = {{"N1", "net-1"}, {"N2", "net-2"}, {"N3", "net-3"}};
  return design;
}

// Resolves through the design's members, indexed as a caller indexes them: once per design.
PreparedDesignResult<EndpointResolution> resolve(const PreparedDesign& design, const PairedConnector& connector,
                                                 std::size_t row) {
  return resolve_paired_connector_endpoints(design, PairedConnectorMembers(design), connector, row);
}

TEST(PairedConnectorEndpoints, ResolvesAPinToItsOneCanonicalNetOrSaysWhyNot) {
  const PreparedDesign design = board();
  struct Case {
    const char* pin;
    std::optional<std::string> terminal, net, reason;
    EndpointReasonKind kind;
  };
  const std::vector<Case> cases = {
      {"PA", "t-1", "net-1", std::nullopt, EndpointReasonKind::Membership},
      {"PB", std::nullopt, std::nullopt, "canonical pin membership ambiguous", EndpointReasonKind::Ambiguous},
      {"PC", std::nullopt, std::nullopt, "canonical net membership unavailable", EndpointReasonKind::Membership},
      {"PD", std::nullopt, std::nullopt, "canonical net membership unavailable", EndpointReasonKind::Membership},
      {"PZ", std::nullopt, std::nullopt, "pin source identity unavailable", EndpointReasonKind::PinSource},
      {"", std::nullopt, std::nullopt, "pin source identity unavailable", EndpointReasonKind::PinSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    const PairedConnector connector{"DOC1", "J1SRC", c.pin};
    auto resolved = resolve(design, connector, 0);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
    EXPECT_EQ(*resolved, (EndpointResolution{"DOC1", "J1SRC", c.pin, c.terminal, c.net, c.reason, c.kind}));
  }
}

// A design not assembled holds no terminal rows: a listed pin then joins no net, without reading
// rows that are not there.
TEST(PairedConnectorEndpoints, ADesignWithoutItsSourceDetailsGivesNoMembership) {
  PreparedDesign design = board();
  design.source_details.reset();
  auto resolved = resolve(design, {"DOC1", "J1SRC", "PA"}, 0);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  EXPECT_EQ(*resolved, (EndpointResolution{"DOC1", "J1SRC", "PA", std::nullopt, std::nullopt,
                                           "canonical net membership unavailable", EndpointReasonKind::Membership}));
}

TEST(PairedConnectorEndpoints, ARowOutsideTheConnectorsGroupIsRefused) {
  PreparedDesign design = board();
  const PairedConnector connector{"DOC1", "J1SRC", "PA"};
  for (const std::size_t row : {1u, 2u, 3u, 4u, 99u}) {
    SCOPED_TRACE(row);
    auto refused = resolve(design, connector, row);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "paired connector does not belong to endpoint source group");
  }
  // The document must be known under the connector's id, and known at all.
  EXPECT_FALSE(resolve(design, {"DOC2", "J1SRC", "PA"}, 0).has_value());
  design.document_identities["Main.SchDoc"] = std::nullopt;
  EXPECT_FALSE(resolve(design, connector, 0).has_value());
  design.document_identities.clear();
  EXPECT_FALSE(resolve(design, connector, 0).has_value());
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
