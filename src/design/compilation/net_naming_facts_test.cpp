/*
 * Checks that nets come back in order with their facts attached, and that one net without facts
 * refuses the whole list.
 */
#include "design/compilation/net_naming_facts.hpp"

#include <gtest/gtest.h>

namespace norvex::design::compilation {
namespace {

using json_output::CompilationNet;
using json_output::CompilationNetNaming;

TEST(NetNamingFacts, EveryNetTakesItsFactsOrTheCompilationFails) {
  const CompilationNetNaming generated{true, {"A"}, "old", std::nullopt, json_output::UnavailableNamingOrigin{"r"}};
  const std::vector<CompilationNet> nets = {{"n1", "VCC", {json_output::StructuralTerminalMember{"t"}}, std::nullopt},
                                            {"n2", std::nullopt, {}, std::nullopt}};
  const NetNamingFacts facts{{"n1", generated}, {"n2", CompilationNetNaming{}}};
  const auto named = prepared_net_naming_facts(nets, facts).value();
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0], (CompilationNet{"n1", "VCC", {json_output::StructuralTerminalMember{"t"}}, generated}));
  // Default facts count as present: n2 passes because it has an entry, even though that entry is a
  // default one.
  EXPECT_EQ(named[1].naming, CompilationNetNaming{});

  // The first map lacks both nets; the second finds n1 but holds N2 in place of n2, so it also
  // shows that ids are matched with regard to case.
  for (const NetNamingFacts& missing : {NetNamingFacts{}, NetNamingFacts{{"n1", generated}, {"N2", generated}}}) {
    const auto refused = prepared_net_naming_facts(nets, missing);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "prepared net naming facts unavailable");
    EXPECT_EQ(refused.error().structured(), R"(Preparation(Selection("prepared net naming facts unavailable")))");
  }
}

}  // namespace
}  // namespace norvex::design::compilation
