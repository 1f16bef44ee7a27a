/*
 * Checks three small rules on fixed inputs: the total order of legacy endpoint keys, the order of
 * parent interface member keys, and the byte count of a diagnostic. The endpoint cases start as
 * JSON text and pass through key building and a sort of positions, so they cover reading and
 * comparing together. The other two tests call their functions directly on values built in place.
 */
#include "design/internal/json_input/legacy_endpoint_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "design/internal/components_parts/parent_interface_member_key.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::json_input {
namespace {

std::vector<std::size_t> endpoint_order(std::string_view endpoints_text) {
  const core::JsonValue endpoints = *core::parse_json_strict(endpoints_text);
  std::vector<LegacyEndpointSortKey> keys;
  for (const core::JsonValue& e : endpoints.as_array()) keys.push_back(LegacyEndpointSortKey::of(e));
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Positions take part in the comparison, so std::sort, which is not stable, still has to give
    // 0, 1, 2 for three equal names.
    return LegacyEndpointSortKey::is_less(keys[a], a, keys[b], b);
  });
  return order;
}

TEST(LegacyEndpointOrder, OrdersByBytesThenIndexesThenPlaceThenInputPosition) {
  struct Case {
    const char* endpoints;
    std::vector<std::size_t> order;
  };
  // An absent sheet_index counts as -1 and precedes 0; the name 7 reads as empty and precedes "B"
  // (0x42), then "b" (0x62). A sheet_index of true counts as 1 and outweighs the connection point.
  for (const Case& c : std::vector<Case>{
           {R"([{"name":"a"},{"name":"a"},{"name":"a"}])", {0, 1, 2}},
           {R"([{"endpoint_id":"e","sheet_index":0},{"endpoint_id":"e"}])", {1, 0}},
           {R"([{"endpoint_id":"e","role":"net_label"},{"endpoint_id":"e","role":""}])", {1, 0}},
           {R"([{"name":"b"},{"name":"B"},{"name":7}])", {2, 1, 0}},
           {R"([{"connection_point":{"x":1}},{"sheet_index":true},{}])", {2, 0, 1}},
           {R"([{"connection_point":{"x":1,"y":2}},{"connection_point":{"x":1,"y":-5}},5])", {2, 1, 0}},
       }) {
    EXPECT_EQ(endpoint_order(c.endpoints), c.order) << c.endpoints;
  }
}

TEST(ParentInterfaceMemberKeys, PathsThenIndexAbsentFirst) {
  using components_parts::ParentInterfaceMemberKey;
  const ParentInterfaceMemberKey a{{"A"}, {}, std::nullopt};
  const ParentInterfaceMemberKey ab{{"A", "B"}, {}, std::nullopt};
  const ParentInterfaceMemberKey a0{{"A"}, {}, 0};
  const ParentInterfaceMemberKey a_typed{{"A"}, {"T"}, std::nullopt};
  EXPECT_TRUE(ParentInterfaceMemberKey::is_less(a, ab));
  EXPECT_TRUE(ParentInterfaceMemberKey::is_less(a, a0));
  // The second path is compared before the index, so an empty one wins even though a0 has an
  // index.
  EXPECT_TRUE(ParentInterfaceMemberKey::is_less(a0, a_typed));
  EXPECT_FALSE(ParentInterfaceMemberKey::is_less(a, a));
}

TEST(DiagnosticBytes, CountsCodeMessageAndSourceUnderOverflowCheck) {
  const DesignDiagnostic diagnostic{DiagnosticSeverity::Warning, "abcde", "0123456789", std::nullopt};
  EXPECT_EQ(*add_diagnostic_bytes(0, diagnostic), 15u);
  DesignDiagnostic with_source = diagnostic;
  with_source.source_id = "xyz";
  EXPECT_EQ(*add_diagnostic_bytes(1, with_source), 19u);
  // The start is 6 below 2^64, so the diagnostic's 15 bytes cannot be added in 64 bits.
  auto overflow = add_diagnostic_bytes(18446744073709551610u, diagnostic);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().structured(),
            "ArithmeticOverflow { phase: \"compiler_assembly\", resource: \"diagnostic_bytes\", operation: "
            "\"checked_add\", source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::json_input
