#include "design/internal/compiled_graph/projection/projection_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/internal/compiled_graph/projection/graph_projection.hpp"
#include "design/internal/compiled_graph/projection/preparation.hpp"
#include "design/internal/compiled_graph/projection/projection_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection {
namespace {

using testing::placed_twice;

std::vector<std::string> link_targets(const CompiledSchematicGraph& g, std::string_view element) {
  std::vector<std::string> targets;
  for (const auto& link : g.graphical_artifact_links) {
    if (link.element_id == element) targets.push_back(link.target_type);
  }
  return targets;
}

compiled_design::CompiledNetItem item(std::string kind, std::string element) {
  compiled_design::CompiledNetItem i;
  i.id = "I." + element;
  i.kind = std::move(kind);
  i.element_id = std::move(element);
  return i;
}

TEST(DrawingTargets, LinksEachDrawnElementOnceToWhatItStandsFor) {
  auto fixture = placed_twice();
  auto& nets = fixture.design.nets;
  nets[0].items = {item("wire", "W0"), item("wire", "GR1"), item("sheet_entry", "SE"), item("wire", "W5")};
  nets[0].items.edit().back().removed = true;
  // A second net on the top page sharing the wire W0.
  nets.push_back(testing::local_net("N3", "D0", {}, {testing::endpoint("port", "P3", "X")}));
  nets.back().items = {item("wire", "W0"), item("wire", "W3")};
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto& g = out->graph;
  // Shared by two nets: the page draws it, once.
  EXPECT_EQ(link_targets(g, "W0"), std::vector<std::string>{"sch.page_occurrence"});
  EXPECT_EQ(link_targets(g, "W3"), std::vector<std::string>{"sch.local_net_occurrence"});
  // The component's own drawing stays the component's; removed items and entries draw nothing.
  EXPECT_EQ(link_targets(g, "GR1"), std::vector<std::string>{"sch.component_occurrence"});
  EXPECT_TRUE(link_targets(g, "SE").empty());
  EXPECT_TRUE(link_targets(g, "W5").empty());
  // A port drawn by its own object is linked to its terminal; a resolved pin to its terminal.
  EXPECT_EQ(link_targets(g, "P3"), std::vector<std::string>{"sch.terminal_occurrence"});
  EXPECT_EQ(link_targets(g, "PUIDR1"), std::vector<std::string>{"sch.terminal_occurrence"});
}

// Each link to a terminal or a local net names a row of that kind on the link's own page.
TEST(DrawingTargets, ALinkNamesARowOfItsTargetKindOnItsOwnPage) {
  auto fixture = placed_twice();
  fixture.design.nets[1].items = {item("wire", "W1")};
  fixture.design.nets[2].items = {item("wire", "W1")};
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto& g = out->graph;
  const auto names_row = [](const auto& rows, const json_output::GraphGraphicalArtifactLink& link) {
    return std::ranges::any_of(rows, [&](const auto& row) {
      return row.id == link.target_ref.view() && row.page_occurrence_ref == link.page_occurrence_ref;
    });
  };
  std::size_t terminal_links = 0;
  std::size_t local_net_links = 0;
  for (const auto& link : g.graphical_artifact_links) {
    if (link.target_type == "sch.terminal_occurrence") {
      ++terminal_links;
      EXPECT_TRUE(names_row(g.terminal_occurrences, link)) << link.element_id;
    } else if (link.target_type == "sch.local_net_occurrence") {
      ++local_net_links;
      EXPECT_TRUE(names_row(g.local_net_occurrences, link)) << link.element_id;
    }
  }
  // The pins of the three bodies, the two sheet entries of the top page and the port of each
  // child page; the wire on each child page.
  EXPECT_EQ(terminal_links, 7u);
  EXPECT_EQ(local_net_links, 2u);
}

TEST(HierarchyTerminalLinks, ALinkNetBindsFirstAndThePlacementPassDoesNotRepeatIt) {
  auto fixture = placed_twice();
  compiled_design::CompiledNetRow link;
  link.id = "LINK1";
  link.name = "io";
  link.scope = "inter_sheet_link";
  link.parent_net_id = "N0";
  link.child_net_id = "N1";
  fixture.design.nets.push_back(link);
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto& bindings = out->graph.hierarchy_terminal_bindings;
  // Both sheet entries of N0 carry a name of the link, so the link selects none of them; the
  // placement pass binds each entry to the port of the page its symbol placed.
  ASSERT_EQ(bindings.size(), 2u);
  for (const auto& b : bindings) EXPECT_EQ(b.source_identity.entries().front().first, "sch.source_key.source_subobject");

  // With one entry left on the parent net, the link binds it.
  fixture.design.nets[0].endpoints.edit().pop_back();
  const auto linked = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(linked) << linked.error().structured();
  ASSERT_EQ(linked->graph.hierarchy_terminal_bindings.size(), 1u);
  EXPECT_EQ(linked->graph.hierarchy_terminal_bindings[0].source_identity.entries().front().first,
            "sch.source_key.compiled_net");
}

TEST(HierarchyTerminalLinks, EveryNameComparisonCountsAgainstTheCandidateCeiling) {
  auto fixture = placed_twice();
  // Three ports against two sheet entries on each child page: 3 + 3 x 2 tests per page, more
  // than any earlier step counts, so the placements' name matching decides the ceiling.
  for (std::size_t n : {1u, 2u}) {
    fixture.design.nets[n].endpoints.push_back(testing::endpoint("port", "PX" + std::to_string(n), "X"));
    fixture.design.nets[n].endpoints.push_back(testing::endpoint("port", "PY" + std::to_string(n), "Y"));
  }
  std::uint64_t ceiling = 0;
  for (;; ++ceiling) {  // the smallest ceiling the whole projection passes with
    fixture.limits.name_resolution_candidate_tests = ceiling;
    if (project_compiled_schematic_graph(fixture.input())) break;
    ASSERT_LT(ceiling, 100u);
  }
  EXPECT_GE(ceiling, 18u);
  fixture.limits.name_resolution_candidate_tests = ceiling - 1;
  const auto refused = project_compiled_schematic_graph(fixture.input());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiled_schematic_graph_projection", "name_resolution_candidate_tests", ceiling, ceiling - 1)
                .structured());
}

OwnedDrawingRecord record(DrawingClass c, std::string element, std::optional<std::int64_t> part = std::nullopt,
                          std::int64_t mode = 0) {
  OwnedDrawingRecord r;
  r.drawing_class = c;
  r.element_id = std::move(element);
  r.owner_part_id = part;
  r.owner_part_display_mode = mode;
  return r;
}

TEST(ComponentDrawing, LinksTheRecordsOfTheDrawnPartAndModeDrawableFirst) {
  auto fixture = placed_twice();
  SourceComponent& r1 = fixture.sources[0].components[0];
  r1.current_part_id = 2;
  auto hidden = record(DrawingClass::Drawable, "LBL");
  hidden.shows_content = false;
  auto inaccessible_pin = record(DrawingClass::NeverBodyElement, "PINREC");
  inaccessible_pin.not_accessible = true;
  auto inaccessible_other = record(DrawingClass::Other, "WIRE");
  inaccessible_other.not_accessible = true;
  r1.owned_records = {inaccessible_other,
                      record(DrawingClass::Drawable, "PART1", 1),
                      record(DrawingClass::Drawable, "PART2", 2),
                      record(DrawingClass::Drawable, "MODE1", std::nullopt, 1),
                      hidden,
                      inaccessible_pin,
                      record(DrawingClass::Other, "OTHER"),
                      record(DrawingClass::Drawable, "PART2", 2),
                      record(DrawingClass::Drawable, "COMMON", 0)};
  const auto out = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(out) << out.error().structured();
  const auto drawn_by = [&](const json_output::GraphComponentOccurrence& occurrence) {
    std::vector<std::string> drawn;
    for (const auto& link : out->graph.graphical_artifact_links) {
      if (link.target_type == "sch.component_occurrence" && link.target_ref == occurrence.id) {
        drawn.push_back(link.element_id);
      }
    }
    return drawn;
  };
  ASSERT_EQ(out->graph.component_occurrences.size(), 3u);
  EXPECT_EQ(drawn_by(out->graph.component_occurrences[0]), (std::vector<std::string>{"PART2", "COMMON", "WIRE"}));
  // The bodies drawn after it draw their own records only, on each of their pages.
  for (std::size_t c = 1; c < out->graph.component_occurrences.size(); ++c) {
    EXPECT_EQ(drawn_by(out->graph.component_occurrences[c]), std::vector<std::string>{"GR2"}) << c;
  }

  // A body none of whose records draws it is linked once through its UID.
  r1.owned_records = {record(DrawingClass::Drawable, "PART1", 1)};
  const auto fallback = project_compiled_schematic_graph(fixture.input());
  ASSERT_TRUE(fallback);
  EXPECT_EQ(link_targets(fallback->graph, "UIDR1"), std::vector<std::string>{"sch.component_occurrence"});
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection
