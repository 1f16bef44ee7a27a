#include "design/internal/compiled_graph/projection_parts/hierarchy_terminal_bindings.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

using testing::projection_state;
using testing::recount;

// Terminal occurrences with the given ids, each charged and carrying the unresolved binding
// mark (the first twice).
GraphProjectionState with_terminals(std::vector<std::string> ids) {
  GraphProjectionState state = projection_state();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    json_output::GraphTerminalOccurrence row;
    row.id = ids[i];
    row.resolution_diagnostics = {std::string(kUnresolvedBindingDiagnostic), "other"};
    if (i == 0) row.resolution_diagnostics.push_back(std::string(kUnresolvedBindingDiagnostic));
    std::uint64_t size = 0;
    (void)add_projection_size(size, row);
    (void)charge_graph_strings(state, size);
    state.graph.terminal_occurrences.push_back(row);
  }
  return state;
}

TEST(HierarchyTerminalBindings, EachPairBindsOnceAndClearsTheParentsMarkOnce) {
  const std::string h(36, 'h'), p(36, 'p'), c(36, 'c'), d(36, 'd');
  GraphProjectionState state = with_terminals({p, c, p});
  HierarchyBindingContext context;
  const auto before = state.graph_string_bytes;
  ASSERT_TRUE(project_hierarchy_terminal_binding(state, context, h, p, 0, c, {}));
  EXPECT_EQ(state.graph_string_bytes, before + 174 - 37);
  // The first terminal with the id loses both of its marks, the bytes of one given back; the
  // later terminal with the same id keeps its own.
  EXPECT_EQ(state.graph.terminal_occurrences[0].resolution_diagnostics, std::vector<json_output::GraphText>{"other"});
  EXPECT_EQ(state.graph.terminal_occurrences[2].resolution_diagnostics.size(), 2u);
  state.graph_string_bytes -= 37;  // what the second mark had been charged
  EXPECT_EQ(recount(state), state.graph_string_bytes);

  // The same pair under another hierarchy occurrence is the same binding.
  const auto bound = state.graph_string_bytes;
  ASSERT_TRUE(project_hierarchy_terminal_binding(state, context, "other", p, 0, c, {}));
  EXPECT_EQ(state.graph.hierarchy_terminal_bindings.size(), 1u);
  EXPECT_EQ(state.graph_string_bytes, bound);

  // A second child of the same parent has nothing left to clear.
  ASSERT_TRUE(project_hierarchy_terminal_binding(state, context, h, p, 0, d, {}));
  EXPECT_EQ(state.graph_string_bytes, bound + 174);
  EXPECT_EQ(recount(state), state.graph_string_bytes);
  const auto& row = state.graph.hierarchy_terminal_bindings.at(1);
  EXPECT_EQ(row.child_terminal_occurrence_ref, d);
  EXPECT_FALSE(row.design_net_ref.has_value());
}

TEST(HierarchyTerminalBindings, AParentWithoutATerminalFailsAfterItsRowIsKept) {
  // The parent's position holds another terminal, or lies past the list.
  const struct {
    std::string_view parent;
    std::size_t position;
  } cases[] = {{"missing", 0}, {"T1", 1}};
  for (const auto& c : cases) {
    GraphProjectionState state = with_terminals({"T1"});
    HierarchyBindingContext context;
    const auto absent = project_hierarchy_terminal_binding(state, context, "H", c.parent, c.position, "T1", {});
    ASSERT_FALSE(absent.has_value()) << c.parent;
    EXPECT_EQ(absent.error().structured(),
              R"(Invariant { phase: "compiled_schematic_graph_projection", reason: "hierarchy binding parent terminal is absent" })");
    EXPECT_EQ(state.graph.hierarchy_terminal_bindings.size(), 1u);
    // A terminal appended after the failed binding is found by the next one.
    state.graph.terminal_occurrences.push_back(json_output::GraphTerminalOccurrence{.id = "late"});
    EXPECT_TRUE(project_hierarchy_terminal_binding(state, context, "H", "late", 1, "T1", {})) << c.parent;
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
