/*
 * Builds small compilations by hand and checks the counts, row order, reasons and error texts that
 * the review inventory gives for them. The tests make a DefinitionIndex over a compilation and
 * pass both to the expansion or the planning, so the compilation has to stay alive and in place
 * while the index is in use. Failures are matched by their full text, so a reworded message fails
 * a test too. Limits are tried by setting one field of a default ContractLimits.
 */
#include "design_review/inventory/review_inventory.hpp"

#include <gtest/gtest.h>

#include "design_review/review_test_support.hpp"

namespace norvex::design_review::inventory {
namespace {

using design::internal::project::ContractLimits;
using testing::compilation;
using testing::definition;

// What identifies an expected row. The status is not part of it, so a test that cares about the
// reason has to look at the row itself.
struct RowScope {
  ReviewArtifactKind kind;
  std::string definition_ref;
  // An absent path marks a document row, which belongs to the definition; a present but empty path
  // is the root's own occurrence. In the expected list {} gives the first and Path{} the second,
  // and the two do not compare equal.
  std::optional<std::vector<std::string>> instance_path;
  std::optional<std::string> page;
  std::string document;
};

void expect_rows(const ReviewInventory& inventory, const std::vector<RowScope>& expected) {
  // A size mismatch ends this helper, which keeps the indexing below within both vectors. The
  // streamed index tells which row differs.
  ASSERT_EQ(inventory.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& row = inventory.rows[i];
    EXPECT_EQ(row.kind, expected[i].kind) << i;
    EXPECT_EQ(row.definition_ref, expected[i].definition_ref) << i;
    EXPECT_EQ(row.instance_path, expected[i].instance_path) << i;
    EXPECT_EQ(row.realized_page_ref, expected[i].page) << i;
    EXPECT_EQ(row.document_path, expected[i].document) << i;
  }
}

// The root places the child twice and a part without definition; the child places a leaf. The
// child's documents are listed once, its pages once per placement in instance order, in preorder.
TEST(ReviewInventory, AChildPlacedTwiceListsItsDocumentsOnceAndItsPagesPerPlacement) {
  // R1 names no definition, so it adds neither an occurrence nor a row. Both pages of the child
  // come from one document.
  const auto c = compilation({
      definition("top", {{"t1", "Top.SchDoc"}}, {{"A", "child"}, {"R1", ""}, {"B", "child"}}, {"Main.PcbDoc"}),
      definition("child", {{"c1", "Ch.SchDoc"}, {"c2", "Ch.SchDoc"}}, {{"L", "leaf"}}),
      definition("leaf", {{"l1", "Leaf.SchDoc"}}),
  });
  const DefinitionIndex index(c);
  auto totals = expand_review_occurrences(c, index, {});
  ASSERT_TRUE(totals.has_value()) << totals.error().text;
  // The occurrences are top, A, A/L, B and B/L. The pages are 1 for top and 2 + 1 for each of the
  // two child placements, so 1 + 2 * 3 = 7.
  EXPECT_EQ(totals->occurrences, 5u);
  EXPECT_EQ(totals->page_outcomes, 7u);
  auto inventory = plan_review_inventory(c, index, {});
  ASSERT_TRUE(inventory.has_value()) << inventory.error().text;
  using K = ReviewArtifactKind;
  using Path = std::vector<std::string>;
  expect_rows(*inventory, {
                              {K::SourceDocumentJson, "top", {}, {}, "Top.SchDoc"},
                              {K::Notes, "top", {}, {}, "Top.SchDoc"},
                              {K::SourceDocumentJson, "top", {}, {}, "Main.PcbDoc"},
                              {K::PcbRulesAndClasses, "top", {}, {}, "Main.PcbDoc"},
                              {K::PcbGraphics, "top", {}, {}, "Main.PcbDoc"},
                              {K::SourceDocumentJson, "child", {}, {}, "Ch.SchDoc"},
                              {K::Notes, "child", {}, {}, "Ch.SchDoc"},
                              {K::SourceDocumentJson, "leaf", {}, {}, "Leaf.SchDoc"},
                              {K::Notes, "leaf", {}, {}, "Leaf.SchDoc"},
                              {K::SchematicGraphics, "top", Path{}, "t1", "Top.SchDoc"},
                              {K::SchematicGraphics, "child", Path{"A"}, "c1", "Ch.SchDoc"},
                              {K::SchematicGraphics, "child", Path{"A"}, "c2", "Ch.SchDoc"},
                              {K::SchematicGraphics, "leaf", Path{"A", "L"}, "l1", "Leaf.SchDoc"},
                              {K::SchematicGraphics, "child", Path{"B"}, "c1", "Ch.SchDoc"},
                              {K::SchematicGraphics, "child", Path{"B"}, "c2", "Ch.SchDoc"},
                              {K::SchematicGraphics, "leaf", Path{"B", "L"}, "l1", "Leaf.SchDoc"},
                          });
  // Nine document rows precede the graphics, so index 9 is the first graphics row; 0 and 2 are the
  // first schematic and the first board row.
  EXPECT_EQ(std::get<documents::ArtifactUnavailable>(inventory->rows[0].status).reason, kSchematicSourceReason);
  EXPECT_EQ(std::get<documents::ArtifactUnavailable>(inventory->rows[2].status).reason, kBoardSourceReason);
  EXPECT_EQ(std::get<documents::ArtifactUnavailable>(inventory->rows[9].status).reason, kGraphicsReason);
  EXPECT_TRUE(inventory->issues.empty());
}

TEST(ReviewInventory, RefusesCyclesAndKeepsItsLimitsAtTheirBoundary) {
  const auto tree = compilation({
      definition("top", {{"t1", "Top.SchDoc"}}, {{"A", "child"}}),
      definition("child", {{"c1", "Ch.SchDoc"}}),
  });
  // Rows: two document pairs and two page outcomes, six in all.
  ContractLimits six;
  six.max_array_elements = 6;
  ContractLimits five = six;
  five.max_array_elements = 5;
  ContractLimits flat;
  // With the root at depth 0, its child sits at depth 1 and is already too deep.
  flat.max_hierarchy_levels = 0;
  ContractLimits no_paths;
  no_paths.max_hierarchy_paths = 0;
  const auto cycle = compilation({
      definition("top", {}, {{"A", "child"}}),
      definition("child", {}, {{"B", "top"}}),
  });
  struct Case {
    // Borrowed, so the compilations must outlive the table; the index of a case is built over this
    // same object.
    const design::internal::compilation::CompilationC0* compilation;
    ContractLimits limits;
    // Empty for the case that has to succeed.
    std::string error;
  };
  // The same tree passes at six rows and fails at five, so the row limit is inclusive. The cycle
  // runs under default limits and must be reported as a cycle, not as excess depth.
  const Case cases[] = {
      {&tree, six, ""},
      {&tree, five, "Review artifact rows exceed existing schematic limits"},
      {&tree, flat, "Review hierarchy depth exceeds existing schematic limits"},
      {&tree, no_paths, "Review occurrence/page expansion exceeds existing schematic limits"},
      {&cycle, {}, "Review hierarchy contains a cycle"},
  };
  for (const auto& c : cases) {
    const DefinitionIndex index(*c.compilation);
    auto inventory = plan_review_inventory(*c.compilation, index, c.limits);
    if (c.error.empty()) {
      ASSERT_TRUE(inventory.has_value()) << inventory.error().text;
      EXPECT_EQ(inventory->rows.size(), 6u);
    } else {
      ASSERT_FALSE(inventory.has_value()) << c.error;
      EXPECT_EQ(inventory.error().text, c.error);
    }
  }
}

// A definition already counted is taken from the memo when placed again deeper down, without a
// second depth test: with one level allowed, the leaf counted at the root lets the middle
// definition place it below; met first below, the same leaf is one level too deep.
TEST(ReviewInventory, ADefinitionCountedOnceIsReusedFromItsTotals) {
  ContractLimits one_level;
  one_level.max_hierarchy_levels = 1;
  const auto leaf_first = compilation({
      definition("top", {}, {{"A", "leaf"}, {"B", "mid"}}),
      definition("mid", {}, {{"C", "leaf"}}),
      definition("leaf", {{"l1", "Leaf.SchDoc"}}),
  });
  auto totals = expand_review_occurrences(leaf_first, DefinitionIndex(leaf_first), one_level);
  ASSERT_TRUE(totals.has_value()) << totals.error().text;
  // The occurrences are top, A, B and B/C; the leaf's single page counts once at A and once at
  // B/C.
  EXPECT_EQ(totals->occurrences, 4u);
  EXPECT_EQ(totals->page_outcomes, 2u);
  auto rows = plan_review_inventory(leaf_first, DefinitionIndex(leaf_first), one_level);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->rows.back().instance_path, (std::vector<std::string>{"B", "C"}));

  auto mid_first = leaf_first;
  // Now B comes first, so the leaf is first met at depth 2 under a limit of 1. The copy has its
  // own definitions and needs its own index.
  std::swap(mid_first.definitions.front().instances[0], mid_first.definitions.front().instances[1]);
  auto deep = expand_review_occurrences(mid_first, DefinitionIndex(mid_first), one_level);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().text, "Review hierarchy depth exceeds existing schematic limits");
}

TEST(ReviewInventory, TheRootSourceEntryPathAndAnUnresolvedDefinition) {
  auto c = compilation({definition("top", {}, {{"A", "nowhere"}})});
  const DefinitionIndex index(c);
  EXPECT_EQ(root_source_entry_path(c, index).value(), "/p/Top.PrjPcb");
  auto unresolved = plan_review_inventory(c, index, {});
  ASSERT_FALSE(unresolved.has_value());
  EXPECT_EQ(unresolved.error().text, "Review definition is unresolved: nowhere");
  // Without a source the root has no path to give, and that is an error rather than an empty
  // string.
  c.definitions.front().source.reset();
  EXPECT_EQ(root_source_entry_path(c, DefinitionIndex(c)).error().text, "Prepared review root has no source entry path");
}

}  // namespace
}  // namespace norvex::design_review::inventory
