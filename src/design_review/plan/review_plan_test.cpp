/*
 * Checks the review plan on small compilations: file numbering, numbers beyond four digits,
 * lookups by key and the refusals of the scope check. plan_of takes a compilation through
 * inventory planning and make_review_plan for the tests that need a whole plan. The last test
 * calls check_graphics_request_scope directly with requests written by hand.
 */
#include "design_review/plan/review_plan.hpp"

#include <gtest/gtest.h>

#include "design_review/review_test_support.hpp"

namespace norvex::design_review {
namespace {

using testing::compilation;
using testing::definition;

ReviewOperationPlan plan_of(const design::internal::compilation::CompilationC0& c) {
  const inventory::DefinitionIndex index(c);
  auto inventory = inventory::plan_review_inventory(c, index, {});
  // The streamed text is evaluated only when the check fails, so error() is not called on a result
  // that holds a value.
  EXPECT_TRUE(inventory.has_value()) << inventory.error().text;
  auto plan = make_review_plan(c, index, std::move(*inventory), false);
  EXPECT_TRUE(plan.has_value()) << plan.error().text;
  return std::move(*plan);
}

// Definition a, at 1, is made a system definition and b, at 2, has no documents, so the files
// after d0000 belong to d0003. The number shows the position, not how many definitions have files.
TEST(ReviewPlan, FileNamesCountDefinitionsDocumentsAndPages) {
  auto c = compilation({
      definition("top", {{"t1", "Top.SchDoc"}}, {{"A", "a"}, {"B", "b"}, {"C", "d"}}),
      definition("a"),
      definition("b"),
      definition("d", {{"p1", "Z.SchDoc"}, {"p2", "Y.SchDoc"}}, {}, {"Board.PcbDoc"}),
  });
  c.definitions[1].system = true;  // counts for d, gets no files
  const ReviewOperationPlan plan = plan_of(c);
  const auto& sources = plan.source_exports.entries();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].file, "source_documents/d0000-s0000.schdoc.json");
  // Documents are not numbered in page order here: Y.SchDoc belongs to the second page but gets
  // s0000, before Z.SchDoc.
  EXPECT_EQ(sources[1], (PlannedExport{"d", "Y.SchDoc", "source_documents/d0003-s0000.schdoc.json"}));
  EXPECT_EQ(sources[2], (PlannedExport{"d", "Z.SchDoc", "source_documents/d0003-s0001.schdoc.json"}));
  EXPECT_EQ(plan.notes_exports.entries()[2].file, "notes/d0003-s0001.notes.json");
  ASSERT_EQ(plan.pcb_context_exports.entries().size(), 1u);
  EXPECT_EQ(plan.pcb_context_exports.entries()[0].file, "pcb_context/d0003-b0000.routing_context.json");

  const auto& requests = plan.graphics_requests.entries();
  ASSERT_EQ(requests.size(), 3u);
  // Graphics requests keep the page order instead, so p2 comes last although its document came
  // first above. The instances A and B lead to definitions without pages and add no request.
  EXPECT_EQ(requests[2], (GraphicsRequest{"d", {"C"}, "p2", "Y.SchDoc", "phys-p2", "schematic_graphics/p0002.svg",
                                          "schematic_graphics/p0002.paint_ir.json",
                                          "schematic_graphics/p0002.bindings.json"}));
  for (const auto& row : plan.inventory.rows) {
    if (row.kind == documents::ReviewArtifactKind::Notes) {
      // std::get throws on a row with another status, so this also demands that each notes row is
      // still unavailable.
      EXPECT_EQ(std::get<documents::ArtifactUnavailable>(row.status).reason, kNotesUnsupportedReason);
    }
  }
  EXPECT_EQ(graphics_files(10000).svg, "schematic_graphics/p10000.svg");
  EXPECT_EQ(source_document_file(12345, 7), "source_documents/d12345-s0007.schdoc.json");
}

TEST(ReviewPlan, The10001stPageIsP10000) {
  std::vector<testing::PageSpec> pages;
  // The bound is inclusive: 0 to 10000 makes 10001 pages, all in one document, and the last one is
  // the first to need five digits.
  for (int i = 0; i <= 10000; ++i) pages.push_back({"p" + std::to_string(i), "Top.SchDoc"});
  const ReviewOperationPlan plan = plan_of(compilation({definition("top", pages)}));
  ASSERT_EQ(plan.graphics_requests.entries().size(), 10001u);
  EXPECT_EQ(plan.graphics_requests.entries().back().bindings_path, "schematic_graphics/p10000.bindings.json");
  // Three owned files, a source and a notes file for the one document, and three files for each
  // page: 3 + 2 + 30003 = 30008. An equal size also shows that no two planned paths are the same,
  // since the set would merge them.
  EXPECT_EQ(review_destinations(plan).size(), 3u + 2u + 3u * 10001u);
}

// The lookups by key give what a scan in order gives: the first entry of a key.
TEST(ReviewPlan, LookupsGiveTheFirstEntryOfTheirKey) {
  // The first two entries share a key and differ only in their file, so finding "second" would
  // mean that the index had been overwritten.
  PlannedExports exports;
  exports.add({"d", "a.SchDoc", "first"});
  exports.add({"d", "a.SchDoc", "second"});
  exports.add({"e", "a.SchDoc", "third"});
  EXPECT_EQ(exports.find("d", "a.SchDoc")->file, "first");
  EXPECT_EQ(exports.find("e", "a.SchDoc")->file, "third");
  EXPECT_EQ(exports.find("d", "b.SchDoc"), nullptr);

  const ReviewOperationPlan plan =
      plan_of(compilation({definition("top", {}, {{"A", "c"}}), definition("c", {{"c1", "C.SchDoc"}})}));
  // The lookup does not read the status, so its reason can be any text.
  documents::ReviewArtifact row{documents::ReviewArtifactKind::SchematicGraphics, "c", std::vector<std::string>{"A"},
                                "c1", "C.SchDoc", documents::ArtifactUnavailable{"x"}};
  ASSERT_NE(plan.graphics_requests.find(row), nullptr);
  EXPECT_EQ(plan.graphics_requests.find(row)->svg_path, "schematic_graphics/p0000.svg");
  // An empty path is a valid key that no request here has, while the missing path below gives no
  // key at all. Both end in null, by different branches of find.
  row.instance_path = std::vector<std::string>{};
  EXPECT_EQ(plan.graphics_requests.find(row), nullptr);
  row.instance_path.reset();
  EXPECT_EQ(plan.graphics_requests.find(row), nullptr);
}

TEST(ReviewPlan, TheScopeOfAGraphicsRequest) {
  const auto c = compilation({definition("top", {{"t1", "Top.SchDoc"}}, {{"A", "c"}, {"P", ""}}),
                              definition("c", {{"c1", "C.SchDoc"}})});
  const inventory::DefinitionIndex index(c);
  // The three output paths can stay empty because the scope check does not read them.
  GraphicsRequest request{"c", {"A"}, "c1", "C.SchDoc", "phys-c1", "", "", ""};
  EXPECT_TRUE(check_graphics_request_scope(request, c, index).has_value());
  // Each row changes one field of the accepted request. P stops the walk at an instance without a
  // definition, and the empty path ends at top, which has no page c1. The last two reach the page
  // but disagree on the definition or on the physical page key.
  const std::pair<GraphicsRequest, std::string> refused[] = {
      {{"c", {"P"}, "c1", "C.SchDoc", "phys-c1", "", "", ""}, "Graphics occurrence does not select a definition"},
      {{"c", {}, "c1", "C.SchDoc", "phys-c1", "", "", ""}, "Graphics realized page is not in the selected definition"},
      {{"top", {"A"}, "c1", "C.SchDoc", "phys-c1", "", "", ""}, "Graphics request contradicts its checked definition/page scope"},
      {{"c", {"A"}, "c1", "C.SchDoc", "other", "", "", ""}, "Graphics request contradicts its checked definition/page scope"},
  };
  for (const auto& [r, message] : refused) EXPECT_EQ(check_graphics_request_scope(r, c, index).error().text, message);
}

}  // namespace
}  // namespace norvex::design_review
