#include "design/assembly_parts/public_rows/published_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts::public_rows {
namespace {

compiled_net::CompiledEndpoint endpoint(std::string role, std::string name) {
  compiled_net::CompiledEndpoint made;
  made.endpoint_role = std::move(role);
  made.endpoint_name = std::move(name);
  return made;
}

compiled_net::CompiledNet physical(std::string id, std::vector<compiled_net::CompiledEndpoint> endpoints,
                                   bool terminal = false) {
  compiled_net::CompiledNet net;
  net.net_id = std::move(id);
  net.physical_documents = {"P1"};
  net.endpoints = std::move(endpoints);
  if (terminal) net.terminals.resize(1);
  return net;
}

std::vector<std::string> ids(const PublicNetRows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows.rows) out.push_back(row.id);
  return out;
}

TEST(PublishedPhysicalNets, RepeatedBusShadowsAreLeftOut) {
  struct Case {
    std::string label;
    std::string entry;
    bool terminal;
    bool published;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"D", "REPEAT(D)", false, false},
           {"d", "repeat(D)", false, false},
           {"D[0..7]", "REPEAT(D)", false, true},
           {"D", "REPEAT(E)", false, true},
           {"D", "REPEAT(D)", true, true},
       }) {
    // The document carries the ranged label D[0..7] and the REPEAT(D) entry on another net.
    const std::vector<compiled_net::CompiledNet> nets{
        physical("bus", {endpoint("net_label", "D[0..7]"), endpoint("sheet_entry", "REPEAT(D)")}, true),
        physical("net", {endpoint("net_label", c.label), endpoint("sheet_entry", c.entry)}, c.terminal)};
    AssemblyBudget budget;
    auto rows = build_public_net_rows({{}, nets, {}, {}, {}, {}}, budget);
    ASSERT_TRUE(rows.has_value()) << rows.error().structured();
    EXPECT_EQ(rows->published_physical_net_count, c.published ? 2u : 1u) << c.label << " " << c.entry;
  }
}

TEST(PublishedPhysicalNets, RowsComeInTheirListOrderWithinTheNetCeiling) {
  const std::vector<compiled_net::CompiledNet> logical{physical("L", {})};
  const std::vector<compiled_net::CompiledNet> phys{physical("P", {}, true)};
  const std::vector<compiled_net::CompiledNet> first{physical("F1", {})};
  const std::vector<compiled_net::CompiledNet> second{physical("F2", {})};
  AssemblyBudget budget;
  budget.limits.compiled_nets = 4;
  auto rows = build_public_net_rows({logical, phys, first, second, {}, {}}, budget);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(ids(*rows), (std::vector<std::string>{"L", "P", "F1", "F2"}));
  budget.limits.compiled_nets = 3;
  auto refused = build_public_net_rows({logical, phys, first, second, {}, {}}, budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), limit_exceeded("compiler_assembly", "compiled_nets", 4, 3).structured());
}

}  // namespace
}  // namespace norvex::design::assembly_parts::public_rows
