#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

using testing::projection_state;

// A link made in two steps, its id and charge first and its row later, must leave the graph and
// both totals exactly as the link made at once does, and its charge must be what the finished
// row recounts to, with or without an element to name in its source identity.
TEST(GraphicalArtifactLinks, ChargedFirstAndAppendedLaterMatchesTheLinkMadeAtOnce) {
  struct Case {
    const char* element;
  };
  for (const Case& c : std::initializer_list<Case>{{"E1"}, {""}, {"a-longer-element-identifier-text"}}) {
    GraphProjectionState at_once = projection_state();
    GraphProjectionState in_two = projection_state();
    ASSERT_TRUE(project_graphical_artifact_link(at_once, "page-1", "sch.terminal_occurrence", "T1", c.element))
        << c.element;
    auto id = charge_graphical_artifact_link(in_two, "page-1", "sch.terminal_occurrence", "T1", c.element);
    ASSERT_TRUE(id) << c.element;
    EXPECT_TRUE(in_two.graph.graphical_artifact_links.empty());
    ASSERT_TRUE(append_graphical_artifact_link(in_two, std::move(*id), "page-1", "sch.terminal_occurrence", "T1",
                                               c.element));

    EXPECT_EQ(in_two.graph, at_once.graph) << c.element;
    EXPECT_EQ(in_two.graph_string_bytes, at_once.graph_string_bytes) << c.element;
    EXPECT_EQ(in_two.string_budget.used, at_once.string_budget.used) << c.element;
    EXPECT_EQ(recount_graph_string_bytes(in_two.graph).value(), in_two.graph_string_bytes) << c.element;
  }
}

TEST(GraphicalArtifactLinks, ALinkOverTheTextCeilingIsRefusedBeforeItsRowIsMade) {
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 150;
  GraphProjectionState state = projection_state(limits);
  const auto refused = charge_graphical_artifact_link(state, "page-1", "sch.terminal_occurrence", "T1", "E1");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<DesignError::LimitExceeded>(refused.error().kind)) << refused.error().structured();
  EXPECT_EQ(state.graph_string_bytes, 100u);
  EXPECT_TRUE(state.graph.graphical_artifact_links.empty());
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
