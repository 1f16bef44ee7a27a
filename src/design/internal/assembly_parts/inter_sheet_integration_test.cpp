/*
 * Checks which inputs integrate_inter_sheet refuses, with which error, and how the in-place
 * reordering moves nets and their rows together. A small design with two physical documents and
 * otherwise empty parts is enough for the checks made ahead of linking.
 */
#include "design/internal/assembly_parts/inter_sheet_integration.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

compiled_net::CompiledNet physical_net(std::string id, std::vector<std::string> documents) {
  compiled_net::CompiledNet net;
  net.net_id = std::move(id);
  net.scope = compiled_net::kPhysicalLocalScope;
  net.physical_documents = std::move(documents);
  return net;
}

struct Design {
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;
  std::vector<sources::SheetInput> inputs;
  inter_sheet_aggregate::builder_parts::InterSheetAggregateModel model;

  Design() {
    physical.rows.documents.resize(2);
    physical.rows.documents[0].id = "P1";
    physical.rows.documents[1].id = "P2";
  }
  // The last {} is a default set of limits, bound by reference and alive until the call returns.
  DesignResult<InterSheetIntegration> integrate(std::uint32_t mode, const std::vector<compiled_net::CompiledNet>& nets) {
    return integrate_inter_sheet({logical, physical, inputs, model, mode, {}}, nets);
  }
};

TEST(InterSheetIntegration, RefusesInputsTheLinkersCannotTake) {
  Design design;
  struct Case {
    std::uint32_t mode;
    std::vector<compiled_net::CompiledNet> nets;
    std::string reason;
  };
  // Two cases break two rules at once to fix the order of the checks: the mode is judged before
  // the nets, and a net's document count before a repeated identity. P9 is the id of no document
  // in the design.
  for (const Case& c : std::vector<Case>{
           {0, {physical_net("A", {"P1", "P2"})}, "effective hierarchy scope is unresolved"},
           {2, {physical_net("A", {"P1", "P2"}), physical_net("A", {"P1"})},
            "inter-sheet input is not an exact physical-local net"},
           {3, {physical_net("A", {"P9"})}, "inter-sheet input is not an exact physical-local net"},
           {3, {physical_net("A", {"P1"}), physical_net("A", {"P2"})}, "physical net identity is duplicated"},
       }) {
    auto refused = design.integrate(c.mode, c.nets);
    ASSERT_FALSE(refused.has_value()) << c.reason;
    EXPECT_EQ(refused.error().structured(), invariant_failed("inter_sheet_scalar", c.reason).structured());
  }
  EXPECT_TRUE(design.integrate(3, {physical_net("A", {"P1"}), physical_net("B", {"P2"})}).has_value());
}

TEST(InterSheetIntegration, TheLinkOrderMovesNetsInPlace) {
  std::vector<compiled_net::CompiledNet> nets{physical_net("a", {}), physical_net("b", {}), physical_net("c", {}),
                                              physical_net("d", {})};
  std::vector<LinkOrderRow> order{{3, 0}, {1, 0}, {0, 0}, {2, 0}};
  // Each row's first number is the net's target place, so a correct move leaves the rows ascending
  // from 0 to 3. The permutation includes a fixed element, b, and a cycle of three.
  ASSERT_TRUE(apply_inter_sheet_link_order(nets, order, {2, 1, 3, 0}).has_value());
  std::string ids;
  for (const auto& net : nets) ids += net.net_id;
  EXPECT_EQ(ids, "cbda");
  EXPECT_EQ(order, (std::vector<LinkOrderRow>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
