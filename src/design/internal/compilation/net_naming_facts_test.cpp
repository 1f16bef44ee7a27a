/*
 * Runs the join once with a row for both nets and a repeated id, then with row lists that leave a
 * net unmatched, checking the error's message and structured form.
 */
#include "design/internal/compilation/net_naming_facts.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::compilation {
namespace {

using json_output::CompilationNet;
using json_output::CompilationNetNaming;
using json_output::DesignNetNaming;

// Input rows and expected values come from the same facts object, so the two can't drift apart.
DesignNetNaming row_of(std::string net_ref, const CompilationNetNaming& n) {
  return {std::move(net_ref), n.auto_named, n.aliases, n.original_name, n.override_name, n.origin};
}

TEST(NetNamingFacts, EveryNetTakesItsFactsOrTheCompilationFails) {
  const CompilationNetNaming generated{true, {"A"}, "old", std::nullopt, json_output::UnavailableNamingOrigin{"r"}};
  const std::vector<CompilationNet> nets = {{"n1", "VCC", {json_output::StructuralTerminalMember{"t"}}, std::nullopt},
                                            {"n2", std::nullopt, {}, std::nullopt}};
  // Of two rows of one net, the first holds.
  const std::vector<DesignNetNaming> facts{row_of("n1", generated), row_of("n2", CompilationNetNaming{}),
                                           row_of("n1", CompilationNetNaming{})};
  // `nets` is passed as a copy, so the refusal cases below start again from unnamed nets.
  const auto named = prepared_net_naming_facts(nets, facts).value();
  ASSERT_EQ(named.size(), 2u);
  // Comparing the whole net also shows that its other fields survive the join.
  EXPECT_EQ(named[0], (CompilationNet{"n1", "VCC", {json_output::StructuralTerminalMember{"t"}}, generated}));
  EXPECT_EQ(named[1].naming, CompilationNetNaming{});

  // The empty list fails at n1; the second matches n1 but fails at n2, because "N2" differs in
  // case.
  const std::vector<std::vector<DesignNetNaming>> missing_rows = {
      {}, {row_of("n1", generated), row_of("N2", generated)}};
  for (const auto& missing : missing_rows) {
    const auto refused = prepared_net_naming_facts(nets, missing);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "prepared net naming facts unavailable");
    EXPECT_EQ(refused.error().structured(), R"(Preparation(Selection("prepared net naming facts unavailable")))");
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation
