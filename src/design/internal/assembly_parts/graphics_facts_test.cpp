/*
 * Tests the page facts and the joining of diagnostics on records made in place. Pages builds
 * matching logical documents, physical pages, rooms and occurrences, and one test then breaks a
 * link to see the refusal. The diagnostics test runs one pair of lists through both limits before
 * letting it through.
 */
#include "design/internal/assembly_parts/graphics_facts.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

struct Pages {
  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;

  // One physical page per logical document, each its own occurrence.
  Pages(std::vector<bool> device_sheets, std::vector<std::string> sheet_numbers) {
    // The sheet numbers are read at the same positions, so that list must be at least as long as
    // this one.
    for (std::size_t i = 0; i < device_sheets.size(); ++i) {
      logical_hierarchy::LogicalDocument document;
      document.logical_document_id = "L" + std::to_string(i);
      document.is_device_sheet = device_sheets[i];
      document.numbering_position = i;
      logical.documents.push_back(document);
      physical_hierarchy::PhysicalDocument page;
      page.id = "P" + std::to_string(i);
      page.logical_document_id = document.logical_document_id;
      page.ordinal = i;
      physical.rows.documents.push_back(page);
      physical_hierarchy::RoomDetails room;
      room.sheet_number = sheet_numbers[i];
      // The inner list has a single room, so the occurrence has to reach it with path index 0.
      physical.document_rooms.push_back({room});
      physical_hierarchy::PhysicalOccurrenceRow occurrence;
      occurrence.logical_document = i;
      occurrence.ordinal = i;
      physical.occurrences.push_back(occurrence);
    }
  }
};

TEST(PhysicalGraphicsFacts, MarkPagesForAutomaticNumbering) {
  Pages pages({false, true}, {"3", ""});
  struct Case {
    bool automatic;
    bool device_editing;
    bool plain_page;
    bool device_page;
  };
  // P0 is a plain sheet and P1 a device sheet. Without automatic numbering neither is marked; with
  // it P0 is, and P1 follows only when device sheets may be edited.
  for (const Case& c : std::initializer_list<Case>{{false, true, false, false},
                                                   {true, false, true, false},
                                                   {true, true, true, true}}) {
    auto facts = collect_physical_graphics_facts(pages.logical, pages.physical, c.automatic, c.device_editing);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->at("P0"), (PreparedPageGraphics{"3", c.plain_page, false}));
    EXPECT_EQ(facts->at("P1"), (PreparedPageGraphics{std::nullopt, c.device_page, true}));
  }
  // The page now names an owner other than the document its occurrence points to, which must be
  // refused.
  pages.physical.rows.documents[1].logical_document_id = "other";
  auto refused = collect_physical_graphics_facts(pages.logical, pages.physical, true, true);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "physical graphics logical owner differs").structured());
}

TEST(CompileDiagnostics, JoinWithinTheirLimits) {
  // The bytes are 2 + 3 + 1 = 6 here and 1 + 2 = 3 for the one without a source, 9 together: a
  // limit of 8 refuses them and 9 accepts them.
  const DesignDiagnostic with_source{DiagnosticSeverity::Warning, "ab", "cde", std::string("f")};
  const DesignDiagnostic without{DiagnosticSeverity::Info, "g", "hi", std::nullopt};
  std::vector<DesignDiagnostic> design{with_source};
  std::vector<DesignDiagnostic> graph{without};
  auto refused = collect_compile_diagnostics(design, graph, 1, 100);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), limit_exceeded("compiler_assembly", "diagnostics", 2, 1).structured());
  refused = collect_compile_diagnostics(design, graph, 2, 8);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), limit_exceeded("compiler_assembly", "diagnostic_bytes", 9, 8).structured());
  // Both refusals must leave the lists as they were, which also lets the same lists be used for
  // the accepted call.
  EXPECT_EQ(design.size(), 1u);
  EXPECT_EQ(graph.size(), 1u);
  ASSERT_TRUE(collect_compile_diagnostics(design, graph, 2, 9).has_value());
  EXPECT_EQ(design, (std::vector<DesignDiagnostic>{with_source, without}));
  EXPECT_TRUE(graph.empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
