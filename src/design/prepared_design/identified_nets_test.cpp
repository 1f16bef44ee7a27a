/*
 * Checks two functions that turn compiled net rows into identified output rows, one giving nets
 * with their members and the other giving naming rows. Both look up a hand-made identity table,
 * and a net missing from it is left out of the result without an error. The net helper fills only
 * the id and the name, so a test sets every further field it relies on.
 */
#include "design/prepared_design/identified_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::prepared_design {
namespace {

using prepared_parent_interface::TerminalKey;

compiled_design::CompiledNetRow net(std::string id, std::string name) {
  compiled_design::CompiledNetRow row;
  row.id = std::move(id);
  row.name = std::move(name);
  return row;
}

TEST(IdentifiedNets, OnlyNetsWithIdentityAreCarriedWithTheirPinsInKeyOrder) {
  prepared_identity::PreparedSourceIdentities identities;
  // N2 has no entry, so of the three nets below only N1 and N3 come out, in that order.
  identities.nets = {{"N1", "net-1"}, {"N3", "net-3"}};
  identities.terminals = {{TerminalKey{"C1", "10"}, "t-c1-10"}, {TerminalKey{"C1", "2"}, "t-c1-2"},
                          {TerminalKey{"A9", "1"}, "t-a9-1"}};
  prepared_parent_interface::TerminalPartitions partition;
  partition.partitions["N1"] = {TerminalKey{"C1", "2"}, TerminalKey{"C1", "10"}, TerminalKey{"A9", "1"}};
  partition.partitions["N3"] = {};
  const std::vector<compiled_design::CompiledNetRow> nets = {net("N1", "VCC"), net("N2", "GND"), net("N3", "")};

  const auto compiled = next_identified_net(nets, identities, partition);
  ASSERT_EQ(compiled.size(), 2u);
  EXPECT_EQ(compiled[0].id, "net-1");
  EXPECT_EQ(compiled[0].name, "VCC");
  // Members are expected by component first and then by pin number as text, so C1 pin "10" stands
  // before C1 pin "2".
  EXPECT_EQ(compiled[0].members, (std::vector<json_output::StructuralMember>{
                                     json_output::StructuralTerminalMember{"t-a9-1"},
                                     json_output::StructuralTerminalMember{"t-c1-10"},
                                     json_output::StructuralTerminalMember{"t-c1-2"}}));
  EXPECT_FALSE(compiled[0].naming.has_value());
  // N3 has an empty name and no pins and still gets its row: the identity alone decides.
  EXPECT_EQ(compiled[1].id, "net-3");
  EXPECT_TRUE(compiled[1].members.empty());
}

TEST(IdentifiedNets, NamingRowsKeepTheCompiledNamesAndNoProvider) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.nets = {{"N1", "net-1"}};
  auto named = net("N1", "VCC");
  named.auto_named = true;
  named.aliases = {"V+", "VDD"};
  // An empty override is still a value: the expected row holds an empty string there, not nullopt.
  named.override_name = "";
  const auto rows = retain_selected_naming_provider({named, net("N2", "GND")}, identities);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (json_output::DesignNetNaming{"net-1", true, {"V+", "VDD"}, std::nullopt, std::string(),
                                                   json_output::UnavailableNamingOrigin{
                                                       "selected naming provider not retained"}}));
}

}  // namespace
}  // namespace norvex::design::prepared_design
