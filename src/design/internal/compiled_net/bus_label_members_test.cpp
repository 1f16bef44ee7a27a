/*
 * Checks which endpoints get a generated member name and which keep a borrowed one, then lowers
 * the ceilings one by one to see each refusal. The running total is checked along the way, since
 * it must grow by the length of a generated name and by nothing else.
 */
#include "design/internal/compiled_net/bus_label_members.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace norvex::design::internal::compiled_net {
namespace {

CompiledEndpoint endpoint(std::string role, std::string name, std::optional<std::uint64_t> index) {
  CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  e.set_bus_member_index(index);
  return e;
}

TEST(BusLabelMembers, NamesTheMemberAnEndpointStandsFor) {
  struct Case {
    const char* role;
    const char* name;
    std::optional<std::uint64_t> index;
    const char* expected;
    bool owned;
  };
  // A position counts from the bound written first, so position 3 of D[7..0] passes 7, 6 and 5 and
  // names D4.
  for (const Case& c : std::initializer_list<Case>{{"net_label", "D[0..7]", 3, "D3", true},
                                                    {"net_label", "D[7..0]", 3, "D4", true},
                                                    {"port", "D[2..2]", 0, "D2", true},
                                                    {"net_label", "D[0..7]", 8, "", false},
                                                    {"port", "CLK", 1, "CLK", false},
                                                    {"pin", "D[0..7]", 3, "D[0..7]", false},
                                                    {"net_label", "D[0..7]", std::nullopt, "D[0..7]", false}}) {
    // Starting at 10 shows that the charge is added: D3 makes it 12, and a borrowed name leaves it
    // at 10.
    std::uint64_t total = 10;
    const CompiledEndpoint e = endpoint(c.role, c.name, c.index);
    auto name = expand_bus_label_members(e, {}, total, "inter_sheet_scalar");
    ASSERT_TRUE(name.has_value()) << c.name << ": " << name.error().structured();
    EXPECT_EQ(name->text(), c.expected) << c.role << " " << c.name;
    EXPECT_EQ(name->is_owned(), c.owned) << c.name;
    EXPECT_EQ(total, 10 + (c.owned ? std::string_view(c.expected).size() : 0)) << c.name;
  }
}

TEST(BusLabelMembers, CeilingsNameTheCallersPhaseAndChargeNothingOnFailure) {
  project::DesignLimits limits;
  // The whole range is measured, so its 8 members fail although just one is wanted.
  limits.bus_members_per_expression = 4;
  std::uint64_t total = 0;
  auto wide = expand_bus_label_members(endpoint("net_label", "D[0..7]", 1), limits, total, "flattened_connectivity");
  ASSERT_FALSE(wide.has_value());
  EXPECT_EQ(wide.error().structured(),
            "LimitExceeded { phase: \"flattened_connectivity\", resource: \"bus_members_per_expression\", actual: 8, "
            "limit: 4, source_identity: None }");

  // The reset also lifts the member ceiling of 4, which the 13 members of D[0..12] would exceed.
  limits = {};
  limits.generated_string_bytes = 2;
  // D9 has 2 bytes, and a length equal to the ceiling is allowed; D10 below has 3.
  auto fits = expand_bus_label_members(endpoint("port", "D[0..12]", 9), limits, total, "inter_sheet_scalar");
  ASSERT_TRUE(fits.has_value());
  EXPECT_EQ(total, 2u);
  auto long_name = expand_bus_label_members(endpoint("port", "D[0..12]", 10), limits, total, "inter_sheet_scalar");
  ASSERT_FALSE(long_name.has_value());
  EXPECT_EQ(long_name.error().structured(),
            "LimitExceeded { phase: \"inter_sheet_scalar\", resource: \"generated_string_bytes\", actual: 3, limit: 2, "
            "source_identity: None }");
  // D1 fits the ceiling for one text, but with the 2 bytes already charged it would bring the
  // total to 4.
  limits.total_generated_string_bytes = 3;
  auto over_total = expand_bus_label_members(endpoint("port", "D[0..12]", 1), limits, total, "inter_sheet_scalar");
  ASSERT_FALSE(over_total.has_value());
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(over_total.error().kind).resource, "total_generated_string_bytes");
  EXPECT_EQ(total, 2u);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_net
