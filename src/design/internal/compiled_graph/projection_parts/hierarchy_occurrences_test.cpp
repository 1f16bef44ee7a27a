/*
 * Checks the artifact links and the hierarchy occurrences built on them, from the rows made, the
 * references between them and the bytes charged. The link tests call the link function directly,
 * while the hierarchy tests build a small sheet tree with Walk and project it whole. Recounting
 * the finished graph and comparing it with the running total shows a text that was charged but not
 * stored, or stored but not charged.
 */
#include "design/internal/compiled_graph/projection_parts/hierarchy_occurrences.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

using testing::add_page;
using testing::projection_state;
using testing::recount;

// Also covers the refusal of a repeated link and a link that has no element.
TEST(GraphicalArtifactLinks, ALinkIsChargedItsTextsAndElementOnce) {
  GraphProjectionState state = projection_state();
  const std::string target(36, 't');
  ASSERT_TRUE(project_graphical_artifact_link(state, "P1", "sch.hierarchy_occurrence", target, "ELEMENT8"));
  const auto& link = state.graph.graphical_artifact_links.at(0);
  EXPECT_TRUE(link.id.starts_with("019fd985-0000-7"));
  EXPECT_EQ(std::get<std::string>(*link.source_identity.find("sch.source_key.artifact_element")), "ELEMENT8");
  // The state starts at 100 bytes. The row's texts add 27 + 13 + 36 + 2 + 24 + 36 + 8 = 146: link
  // type, artifact key, id, page, target type, target and element. The source identity adds its
  // 31-byte key and the 8-byte element, 39 in all.
  EXPECT_EQ(state.graph_string_bytes, 100u + 146 + 39);
  EXPECT_EQ(recount(state), state.graph_string_bytes);

  // The same four texts lead to the same identity address, so the second call fails and the list
  // keeps its one row.
  const auto again = project_graphical_artifact_link(state, "P1", "sch.hierarchy_occurrence", target, "ELEMENT8");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().structured(),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "duplicate stable schematic identity address" })");
  EXPECT_EQ(state.graph.graphical_artifact_links.size(), 1u);

  // Without an element the link still stands, with an empty source identity.
  ASSERT_TRUE(project_graphical_artifact_link(state, "P1", "sch.page_occurrence", "P1", ""));
  EXPECT_TRUE(state.graph.graphical_artifact_links.at(1).source_identity.empty());
}

TEST(GraphicalArtifactLinks, TheLinkCeilingStopsTheNextLink) {
  project::DesignLimits limits;
  limits.graphical_artifact_links = 1;
  GraphProjectionState state = projection_state(limits);
  ASSERT_TRUE(project_graphical_artifact_link(state, "P", "sch.page_occurrence", "P", "a"));
  const auto refused = project_graphical_artifact_link(state, "P", "sch.page_occurrence", "P", "b");
  // The actual count includes the link being refused: one is already there, the next would be the
  // second, and the limit is 1.
  EXPECT_EQ(refused.error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "graphical_artifact_links", actual: 2, limit: 1, source_identity: None })");
  EXPECT_EQ(state.graph.graphical_artifact_links.size(), 1u);
}

// A top sheet (key "t") placing the symbols of `placements`, each (child key, symbol id).
struct Walk {
  // The state and the unit index are filled together by the constructor, since the projection
  // looks up each key of the walk in both.
  GraphProjectionState state = projection_state();
  TextMap<std::string> units;

  // Roots are added before the children, so unit 0 is the top sheet, and the first child is unit
  // 1, or unit 2 when there is a second root.
  explicit Walk(std::vector<std::pair<std::string, std::string>> placements, bool second_root = false) {
    add_page(state, "t", "UT", "PT", "top");
    units["t"] = "UT";
    state.physical_occurrence_entries.push_back({"t", std::nullopt, std::nullopt});
    if (second_root) {
      add_page(state, "t2", "UT2", "PT2", "top");
      units["t2"] = "UT2";
      state.physical_occurrence_entries.push_back({"t2", std::nullopt, std::nullopt});
    }
    for (const auto& [key, symbol] : placements) {
      // The first character of a child's key picks its parent: "2c" hangs under t2, while "a" and
      // "b" hang under t.
      const std::string parent = key.starts_with("2") ? "t2" : "t";
      add_page(state, key, "U" + key, "P" + key, "doc" + key);
      units[key] = "U" + key;
      state.physical_occurrence_entries.push_back({key, parent, PhysicalSheetPlacement{symbol}});
    }
  }
};

// Follows the references both ways: from the occurrence to the parent's unit and page and the
// child's unit, and from the child's unit back to the occurrence.
TEST(HierarchyOccurrences, EachPlacementBecomesAnOccurrenceAndItsChildUnitKnowsIt) {
  Walk walk({{"a", "S1"}, {"b", "S2"}});
  ASSERT_TRUE(project_hierarchy_occurrences(walk.state, walk.units));
  const auto& graph = walk.state.graph;
  ASSERT_EQ(graph.hierarchy_occurrences.size(), 2u);
  const auto& first = graph.hierarchy_occurrences[0];
  EXPECT_EQ(first.parent_unit_occurrence_ref, "UT");
  EXPECT_EQ(first.parent_page_occurrence_ref, "PT");
  EXPECT_EQ(first.child_unit_occurrence_ref, "Ua");
  EXPECT_EQ(std::get<std::string>(*first.source_identity.find("sch.source_key.source_uuid")), "S1");
  EXPECT_EQ(graph.unit_occurrences[1].parent_hierarchy_occurrence_ref, first.id);
  EXPECT_EQ(graph.unit_occurrences[2].parent_hierarchy_occurrence_ref, graph.hierarchy_occurrences[1].id);
  // The top sheet is placed by nothing, so its reference stays unset, not empty.
  EXPECT_FALSE(graph.unit_occurrences[0].parent_hierarchy_occurrence_ref.has_value());
  ASSERT_EQ(graph.graphical_artifact_links.size(), 2u);
  EXPECT_EQ(graph.graphical_artifact_links[0].target_type, "sch.hierarchy_occurrence");
  EXPECT_EQ(graph.graphical_artifact_links[0].target_ref, first.id);
  EXPECT_EQ(graph.graphical_artifact_links[0].page_occurrence_ref, "PT");
  EXPECT_EQ(graph.graphical_artifact_links[0].element_id, "S1");
  EXPECT_EQ(walk.state.hierarchy_occurrence_by_child_page.at("Pb"), graph.hierarchy_occurrences[1].id);
  EXPECT_EQ(recount(walk.state), walk.state.graph_string_bytes);
}

TEST(HierarchyOccurrences, ASymbolDrawingOfSeveralOccurrencesOnOnePageLinksNone) {
  // Two placements through the same symbol on the top page, and the same symbol on a second root.
  Walk walk({{"a", "S1"}, {"b", "S1"}, {"2c", "S1"}}, true);
  ASSERT_TRUE(project_hierarchy_occurrences(walk.state, walk.units));
  EXPECT_EQ(walk.state.graph.hierarchy_occurrences.size(), 3u);
  // Three occurrences leave one link. Candidates are grouped by page and symbol together, so the
  // two on PT rule each other out without affecting the one on PT2.
  ASSERT_EQ(walk.state.graph.graphical_artifact_links.size(), 1u);
  EXPECT_EQ(walk.state.graph.graphical_artifact_links[0].page_occurrence_ref, "PT2");
  EXPECT_EQ(recount(walk.state), walk.state.graph_string_bytes);
}

TEST(HierarchyOccurrences, ATopSheetAloneMakesNothing) {
  Walk walk({});
  // The total is taken after the page is added, so the last check shows that the projection itself
  // charges nothing for a root.
  const auto before = walk.state.graph_string_bytes;
  ASSERT_TRUE(project_hierarchy_occurrences(walk.state, walk.units));
  EXPECT_TRUE(walk.state.graph.hierarchy_occurrences.empty());
  EXPECT_TRUE(walk.state.graph.graphical_artifact_links.empty());
  EXPECT_EQ(walk.state.graph_string_bytes, before);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
