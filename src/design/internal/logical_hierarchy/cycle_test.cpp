/*
 * Runs small made-up document sets through the hierarchy build and checks the graph, the marks on
 * the sheet symbols, the diagnostics and the counts that come out. Most tests go through
 * `build_logical`, which takes document specs and optional limits and returns either the built
 * state or an error. The budget test also calls the compile step and the cycle check by hand,
 * because it needs the counts as they stand between the two. Expected cuts follow from the managed
 * order, so each case is shaped by how many parents and children its documents have.
 */
#include "design/internal/logical_hierarchy/cycle.hpp"

#include <gtest/gtest.h>

#include "design/internal/logical_hierarchy/hierarchy_test_support.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

using testing::build_logical;
using testing::DocumentSpec;
using testing::SymbolSpec;

// The cut edges as "parent->child" by file name.
std::vector<std::string> cut_edges(const testing::BuiltHierarchy& built) {
  // The result follows edge storage order, which goes by parent document and then by symbol, not
  // the order in which the walk made the cuts. Expected lists have to be written in that order.
  std::vector<std::string> cut;
  for (const auto& edge : built.graph.hierarchy_edges) {
    if (!edge.cyclic) continue;
    cut.push_back(built.hierarchy.documents[edge.parent_document].file_name + "->" +
                  built.hierarchy.documents[edge.child_document].file_name);
  }
  return cut;
}

// Both documents start with one parent and one child, so only the stem decides: A comes before Top
// and is the first root. Its walk goes A to Top and finds Top's edge leading back to A, which is
// the one cut.
TEST(SheetSymbolCycles, TwoDocumentCycleCutsTheEdgeIntoTheSmallerStem) {
  auto built = build_logical({{"Top.SchDoc", {{"S1", "A.SchDoc", "T1"}}}, {"A.SchDoc", {{"S2", "Top.SchDoc", "A1"}}}});
  // The streamed text is evaluated only when the assertion fails, so `error()` is not called on a
  // result that holds a value.
  ASSERT_TRUE(built) << built.error().structured();
  EXPECT_EQ(cut_edges(*built), std::vector<std::string>{"Top.SchDoc->A.SchDoc"});
  const auto& top_symbol = built->table.logical_sheet_symbols[0];
  EXPECT_TRUE(top_symbol.cyclic);
  EXPECT_EQ(top_symbol.diagnostic_indices, std::vector<std::uint64_t>{0});
  // The symbol in A keeps its edge to Top. Marking both sides would drop a link that no longer
  // closes a cycle.
  EXPECT_FALSE(built->table.logical_sheet_symbols[1].cyclic);
  ASSERT_EQ(built->diagnostics.size(), 1u);
  const DesignDiagnostic& diagnostic = built->diagnostics[0];
  EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::Error);
  EXPECT_EQ(diagnostic.code, "cyclic_sheet_symbol_child");
  EXPECT_EQ(diagnostic.message, "Sheet-symbol child graph contains a cycle.");
  EXPECT_EQ(diagnostic.source_id, top_symbol.logical_sheet_symbol_id);
  // 67 is the 25 characters of the code plus the 42 of the message; the symbol id is charged on
  // top.
  EXPECT_EQ(built->counts.diagnostic_bytes, top_symbol.logical_sheet_symbol_id.size() + 67);
  // Index 0 is Top and index 1 is A. The cut takes one from A's parents and one from Top's
  // children, leaving just the edge from A to Top.
  EXPECT_EQ(built->graph.hierarchy_parent_counts, (std::vector<std::uint64_t>{1, 0}));
  EXPECT_EQ(built->graph.hierarchy_child_counts, (std::vector<std::uint64_t>{0, 1}));
}

TEST(SheetSymbolCycles, CutEdgeChargesItsTextsToTheGeneratedStringBudget) {
  const std::vector<DocumentSpec> specs{{"Top.SchDoc", {{"S1", "A.SchDoc", "T1"}}}, {"A.SchDoc", {{"S2", "Top.SchDoc", "A1"}}}};
  auto built = build_logical(specs);
  ASSERT_TRUE(built);
  const std::string& id = built->table.logical_sheet_symbols[0].logical_sheet_symbol_id;
  LogicalCounts counts;
  auto compiled = compile_logical_hierarchy(testing::make_extracts(specs), built->hierarchy.documents,
                                            testing::make_keys(built->hierarchy.documents), counts);
  ASSERT_TRUE(compiled);
  std::vector<DesignDiagnostic> diagnostics;
  // Read after compiling, since compilation shares these counts and may already have used part of
  // the budget; the difference then covers the check alone.
  const std::uint64_t before = counts.generated_string_bytes.used;
  ASSERT_TRUE(check_sheet_symbol_cycles(built->hierarchy.documents, *compiled, diagnostics, counts));
  EXPECT_EQ(counts.generated_string_bytes.used - before, id.size() + 67);

  // A diagnostic byte ceiling one short of the cut refuses it.
  project::DesignLimits tight_limits;
  tight_limits.diagnostic_bytes = id.size() + 66;
  LogicalCounts tight(tight_limits);
  // Compiled afresh because the first check changed its table, marking the symbol cyclic and
  // linking a diagnostic to it.
  auto again = compile_logical_hierarchy(testing::make_extracts(specs), built->hierarchy.documents,
                                         testing::make_keys(built->hierarchy.documents), tight);
  ASSERT_TRUE(again);
  // `diagnostics` still holds the entry from the first run, but the byte total lives in `tight`,
  // so that entry does not add to the actual value reported.
  auto refused = check_sheet_symbol_cycles(built->hierarchy.documents, *again, diagnostics, tight);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().structured().find("resource: \"diagnostic_bytes\", actual: " +
                                              std::to_string(id.size() + 67)),
            std::string::npos);
}

TEST(SheetSymbolCycles, WhichEdgesAreCut) {
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    std::vector<std::string> cut;
  };
  // In the second case B has two parents and A one, so A is the root and one cut is enough;
  // starting from B would have cut both of A's edges. In the last case Top is walked first and
  // passes the cycle without cutting, because no edge leads back to Top. Leaf, with one parent
  // against Mid's two, is the next root.
  for (const Case& c : std::initializer_list<Case>{
           {"three-document ring",
            {{"A.SchDoc", {{"S", "B", ""}}}, {"B.SchDoc", {{"S", "C", ""}}}, {"C.SchDoc", {{"S", "A", ""}}}},
            {"C.SchDoc->A.SchDoc"}},
           {"two symbols of A name B, B names A: A has fewer parents",
            {{"A.SchDoc", {{"S1", "B", ""}, {"S2", "B", ""}}}, {"B.SchDoc", {{"S", "A", ""}}}},
            {"B.SchDoc->A.SchDoc"}},
           {"a symbol naming its own document is no edge (its own diagnostic names the sheet)",
            {{"A.SchDoc", {{"S", "A", ""}}}},
            {}},
           {"a cycle below the top is cut at the edge into its member with fewer parents",
            {{"Top.SchDoc", {{"S", "Mid", ""}}}, {"Mid.SchDoc", {{"S", "Leaf", ""}}}, {"Leaf.SchDoc", {{"S", "Mid", ""}}}},
            {"Mid.SchDoc->Leaf.SchDoc"}},
       }) {
    SCOPED_TRACE(c.name);
    auto built = build_logical(c.documents);
    ASSERT_TRUE(built) << built.error().structured();
    EXPECT_EQ(cut_edges(*built), c.cut);
    std::size_t cycles = 0;
    // Counts cyclic codes only, since the document naming itself also yields a diagnostic, under
    // another code.
    for (const DesignDiagnostic& diagnostic : built->diagnostics) cycles += diagnostic.code == kCyclicChildCode;
    EXPECT_EQ(cycles, c.cut.size());
  }
}

// A symbol whose file names its own sheet, or no document of the design, leaves no edge for the
// walk to cut; each gets one error naming the sheet or the file, charged like a cut edge's, and
// a resolved symbol gets none.
TEST(SheetSymbolCycles, SymbolsPlacingTheirOwnSheetOrNoDocumentAreNamed) {
  // The first name differs from its sheet in case only, yet counts as the sheet itself. The
  // message quotes the document's own spelling, while a missing file is quoted as the symbol wrote
  // it, folder included.
  auto built = build_logical({{"Top.SchDoc", {{"S1", "top.schdoc", ""}, {"S2", "Sheets/Gone.SchDoc", ""},
                                               {"S3", "Leaf.SchDoc", ""}}},
                              {"Leaf.SchDoc", {}}});
  ASSERT_TRUE(built) << built.error().structured();
  ASSERT_EQ(built->diagnostics.size(), 2u);
  const auto& symbols = built->table.logical_sheet_symbols;
  const std::pair<std::string, std::string> expected[] = {
      {"self_sheet_symbol_child", "Sheet-symbol child is the sheet that places it: Top.SchDoc"},
      {"unresolved_sheet_symbol_child", "Sheet-symbol child document not found: Sheets/Gone.SchDoc"}};
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const DesignDiagnostic& diagnostic = built->diagnostics[i];
    EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::Error);
    EXPECT_EQ(diagnostic.code, expected[i].first);
    EXPECT_EQ(diagnostic.message, expected[i].second);
    EXPECT_EQ(diagnostic.source_id, symbols[i].logical_sheet_symbol_id);
    EXPECT_EQ(symbols[i].diagnostic_indices, std::vector<std::uint64_t>{i});
    bytes += symbols[i].logical_sheet_symbol_id.size() + diagnostic.code.size() + diagnostic.message.size();
  }
  EXPECT_TRUE(symbols[2].diagnostic_indices.empty());
  EXPECT_EQ(built->counts.diagnostic_bytes, bytes);
}

TEST(SheetSymbolCycles, RepeatWeightIsCheckedForEverySymbol) {
  project::DesignLimits limits;
  limits.repeat_members_per_symbol = 3;
  // The range 1 to 4 weighs 4 - 1 + 1 = 4. The child matches no document, so this also shows that
  // the weight is tested before any child is looked at.
  auto refused = build_logical({{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Nowhere", ""}}}}, limits);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"logical_hierarchy\", resource: \"repeat_members_per_symbol\", actual: 4, limit: "
            "3, source_identity: None }");
  limits.repeat_members_per_symbol = 4;
  auto weighed = build_logical({{"Top.SchDoc", {{"REPEAT(CH,1,4)", "B", ""}}}, {"B.SchDoc", {}}}, limits);
  ASSERT_TRUE(weighed);
  // One symbol makes one edge, but the counts grow by its weight: four parents for B, four
  // children for Top.
  EXPECT_EQ(weighed->graph.hierarchy_parent_counts, (std::vector<std::uint64_t>{0, 4}));
  EXPECT_EQ(weighed->graph.hierarchy_child_counts, (std::vector<std::uint64_t>{4, 0}));
}

TEST(SheetSymbolCycles, PathsLongerThanTheDepthCeilingFail) {
  const std::vector<DocumentSpec> chain{{"A.SchDoc", {{"S", "B", ""}}}, {"B.SchDoc", {{"S", "C", ""}}}, {"C.SchDoc", {}}};
  project::DesignLimits limits;
  // Depth counts the documents below the root: from A the walk stacks B and C, so 2 is just
  // enough. A limit of 1 fails on pushing C, and 0 already on B.
  limits.hierarchy_depth = 2;
  EXPECT_TRUE(build_logical(chain, limits));
  limits.hierarchy_depth = 1;
  auto deep = build_logical(chain, limits);
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().structured().find("resource: \"hierarchy_depth\", actual: 2, limit: 1"), std::string::npos);
  limits.hierarchy_depth = 0;
  auto none = build_logical(chain, limits);
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().structured().find("resource: \"hierarchy_depth\", actual: 1, limit: 0"), std::string::npos);
}

// Levels of two sheets each, every sheet of a level naming both sheets of the next: 2^levels
// paths from the top, which a walk that remembers finished documents passes in linear time. The
// last level places nothing (a sheet symbol naming no file would be an unresolved child), or Top.
std::vector<DocumentSpec> diamond(int levels, bool back_edge) {
  // A semicolon puts two children in one symbol, so Top's single symbol gives two edges.
  std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"S", "L0A;L0B", ""}}}};
  for (int level = 0; level < levels; ++level) {
    const std::string next = level + 1 < levels
                                 ? "L" + std::to_string(level + 1) + "A;L" + std::to_string(level + 1) + "B"
                                 : std::string(back_edge ? "Top" : "");
    for (const char* side : {"A", "B"}) {
      std::vector<SymbolSpec> symbols;
      if (!next.empty()) symbols.push_back({"S", next, ""});
      documents.push_back({"L" + std::to_string(level) + side + ".SchDoc", std::move(symbols)});
    }
  }
  return documents;
}

TEST(SheetSymbolCycles, SharedSubSheetsAreWalkedOncePerRoot) {
  // 40 levels make 81 documents and 158 edges but 2^40 paths, so a walk that followed each path
  // would not finish in practice.
  auto plain = build_logical(diamond(40, false));
  ASSERT_TRUE(plain) << plain.error().structured();
  EXPECT_TRUE(plain->diagnostics.empty());

  auto looped = build_logical(diamond(40, true));
  ASSERT_TRUE(looped) << looped.error().structured();
  // The loop back to Top closes cycles through L0A and L0B, which come first in the managed
  // order (one parent each): the edges into them are cut.
  EXPECT_EQ(cut_edges(*looped), (std::vector<std::string>{"Top.SchDoc->L0A.SchDoc", "Top.SchDoc->L0B.SchDoc"}));
}

// With no documents the per-document arrays are never filled, and the walk has no root to start
// from.
TEST(SheetSymbolCycles, NoDocumentsGiveAnEmptyGraph) {
  auto built = build_logical({});
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->graph.hierarchy_edges.empty());
  EXPECT_TRUE(built->graph.hierarchy_edge_ranges.empty());
  EXPECT_TRUE(built->diagnostics.empty());
}

}  // namespace
}  // namespace norvex::design::internal::logical_hierarchy
