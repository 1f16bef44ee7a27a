/*
 * Runs small hierarchies, made from inline document lists, through the physical hierarchy build
 * and compares names, ids, rows and error texts with exact values. A document spec gives a file,
 * its sheet symbols (designator, child name, unique id) and sometimes a document id. Simple cases
 * go through physical(); where a field must differ from what the spec yields, a test makes the
 * logical hierarchy first, edits the symbol and then calls build_physical_hierarchy itself.
 */
#include "design/internal/physical_hierarchy/channels.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_hierarchy/physical_test_support.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using testing::DocumentSpec;
using testing::hierarchy_options;
using testing::ids;
using testing::instance_names;
using testing::logical;
using testing::physical;

// Numbering goes by member value first and by symbol second, while the entries stay grouped by
// symbol. With A and B both REPEAT(CH,1,2), A's members take 1 and 3 and B's take 2 and 4, so the
// entry list reads CH1, CH3, CH2, CH4.
TEST(ChannelExpansion, MembersAreNumberedPerChildDocument) {
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    bool new_indexing;
    std::vector<std::string> names;
    // The expected channel_value of each entry, in entry order; -1 marks a plain symbol.
    std::vector<std::int64_t> values;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"new indexing keeps the member values",
            {{"Top.SchDoc", {{"REPEAT(CH,5,7)", "Sub", ""}}}, {"Sub.SchDoc", {}}},
            true,
            {"CH5", "CH6", "CH7"},
            {5, 6, 7}},
           {"old indexing counts from 1",
            {{"Top.SchDoc", {{"REPEAT(CH,5,7)", "Sub", ""}}}, {"Sub.SchDoc", {}}},
            false,
            {"CH1", "CH2", "CH3"},
            {1, 2, 3}},
           {"new indexing from 0",
            {{"Top.SchDoc", {{"REPEAT(CH,0,3)", "Sub", ""}}}, {"Sub.SchDoc", {}}},
            true,
            {"CH0", "CH1", "CH2", "CH3"},
            {0, 1, 2, 3}},
           {"two symbols interleave by value (new indexing)",
            {{"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", "A"}, {"REPEAT(CH,1,2)", "Sub", "B"}}}, {"Sub.SchDoc", {}}},
            true,
            {"CH1", "CH3", "CH2", "CH4"},
            {1, 3, 2, 4}},
           {"two symbols interleave by value (old indexing)",
            {{"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", "A"}, {"REPEAT(CH,1,2)", "Sub", "B"}}}, {"Sub.SchDoc", {}}},
            false,
            {"CH1", "CH3", "CH2", "CH4"},
            {1, 3, 2, 4}},
           {"prefixes equal ignoring case continue one numbering",
            {{"Top.SchDoc", {{"REPEAT(Ch,1,2)", "Sub", "A"}, {"REPEAT(CH,1,2)", "Sub", "B"}}}, {"Sub.SchDoc", {}}},
            false,
            {"Ch1", "Ch3", "CH2", "CH4"},
            {1, 3, 2, 4}},
           {"plain symbols keep their designators",
            {{"Top.SchDoc", {{"U1", "Sub", ""}, {"REPEAT(X,1,1)", "Sub", ""}}}, {"Sub.SchDoc", {}}},
            true,
            {"U1", "X1"},
            {-1, 1}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(c.documents, hierarchy_options("HIERARCHICAL", c.new_indexing));
    // A failed build ends the test here, because the lines below read through the result; the
    // trace names the case that was running.
    ASSERT_TRUE(result) << result.error().structured();
    EXPECT_EQ(instance_names(*result), c.names);
    std::vector<std::int64_t> values;
    for (const auto& entry : result->entries) values.push_back(entry.channel_value);
    EXPECT_EQ(values, c.values);
  }
}

// A range from 5 to 4 is empty: the symbol yields neither a member nor a plain entry, and the
// build still succeeds with the sibling U1.
TEST(ChannelExpansion, RangeBelowItsStartCreatesNoEntry) {
  auto hierarchy = logical({{"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", ""}, {"U1", "Sub", ""}}}, {"Sub.SchDoc", {}}});
  // The range is edited after the logical step while the designator still says 1,2, so the result
  // shows that the build goes by these two fields and not by the text.
  hierarchy.sheet_symbols[0].repeat_start = 5;
  hierarchy.sheet_symbols[0].repeat_end = 4;
  auto result = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, {});
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_EQ(instance_names(*result), std::vector<std::string>{"U1"});
}

TEST(ChannelExpansion, PrefixWithoutRangeIsAPlainSymbol) {
  auto hierarchy = logical({{"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", ""}}}, {"Sub.SchDoc", {}}});
  // Only the end is cleared. Without both ends the symbol is no repeat, so it gives one entry and
  // its whole designator text becomes the instance name.
  hierarchy.sheet_symbols[0].repeat_end.reset();
  auto result = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, {});
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_EQ(instance_names(*result), std::vector<std::string>{"REPEAT(CH,1,2)"});
}

TEST(ChannelExpansion, MemberAndExpansionCeilings) {
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Sub", ""}, {"U1", "Sub", ""}}},
                                            {"Sub.SchDoc", {}}};
  project::DesignLimits limits;
  // Both limits equal the real counts and pass, so a ceiling is the highest count allowed. The
  // plain symbol counts as one expansion: 4 members + 1 = 5.
  limits.repeat_members_per_symbol = 4;
  limits.total_channel_expansions = 5;
  EXPECT_TRUE(physical(documents, hierarchy_options(), limits));
  // The total limit stays at 5, so only the per-symbol ceiling can trip, with 4 members against 3.
  limits.repeat_members_per_symbol = 3;
  auto members = physical(documents, hierarchy_options(), limits);
  ASSERT_FALSE(members);
  EXPECT_EQ(members.error().structured(),
            "LimitExceeded { phase: \"physical_hierarchy\", resource: \"repeat_members_per_symbol\", actual: 4, limit: "
            "3, source_identity: None }");
  // Back at 4 the per-symbol check passes, and the 5 expansions meet a total limit of 4.
  limits.repeat_members_per_symbol = 4;
  limits.total_channel_expansions = 4;
  auto total = physical(documents, hierarchy_options(), limits);
  ASSERT_FALSE(total);
  EXPECT_NE(total.error().structured().find("resource: \"total_channel_expansions\", actual: 5, limit: 4"),
            std::string::npos);
}

// A places B three times and B places A, which closes a cycle. The cut edge must neither use up
// the limit nor leave an entry named U1 in the result.
TEST(ChannelExpansion, CutEdgesAreNeitherCountedNorExpanded) {
  auto hierarchy = logical({{"A.SchDoc", {{"REPEAT(CH,1,3)", "B", ""}}}, {"B.SchDoc", {{"U1", "A", ""}}}});
  project::DesignLimits limits;
  limits.total_channel_expansions = 3;  // the cut edge B -> A would make it 4
  auto result = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, limits);
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_EQ(instance_names(*result), (std::vector<std::string>{"CH1", "CH2", "CH3"}));
}

TEST(PhysicalHierarchy, ModesAreReadByteForByte) {
  // Case is not folded: flat and Hierarchical are refused although FLAT and HIERARCHICAL are
  // modes, and the error quotes the mode as it was given.
  for (const char* mode : {"flat", "Hierarchical", "UNKNOWN", ""}) {
    SCOPED_TRACE(mode);
    auto result = physical({{"Top.SchDoc", {}}}, hierarchy_options(mode));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().structured(), "UnsupportedFeature { feature: \"hierarchy mode '" + std::string(mode) +
                                               "' is neither flat nor hierarchical\", source_identity: None }");
  }
}

// A project none of whose sheets loaded reaches the hierarchy without documents: every mode
// gives an empty hierarchy rather than a fault.
TEST(PhysicalHierarchy, WithoutDocuments) {
  for (const char* mode : {"FLAT", "GLOBAL", "HIERARCHICAL", "STRICT_HIERARCHICAL"}) {
    SCOPED_TRACE(mode);
    auto empty = physical({}, hierarchy_options(mode));
    ASSERT_TRUE(empty) << empty.error().structured();
    EXPECT_TRUE(empty->document_paths.empty());
    EXPECT_TRUE(empty->occurrences.empty());
    EXPECT_TRUE(empty->rows.documents.empty());
  }
}

TEST(PhysicalHierarchy, PlainChildRows) {
  auto hierarchy = logical({{"Top.SchDoc", {{"U_Amp", "Amp", "K"}}, "D1"}, {"Amp.SchDoc", {}, "D2"}});
  // S1 differs from the unique id K, so the expected ids show which one goes where: S1 into the
  // child document's id, K into the sheet-symbol row's id.
  hierarchy.sheet_symbols[0].logical_sheet_symbol_id = "S1";
  auto result = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, {});
  ASSERT_TRUE(result) << result.error().structured();
  // A child's id is its parent's id, the word child, the logical symbol id and the child key. The
  // key is single because one plain symbol places this document.
  EXPECT_EQ(ids(*result), (std::vector<std::string>{"physical:0:D1", "physical:0:D1:child:S1:single"}));
  const PhysicalDocument& top = result->rows.documents[0];
  const PhysicalDocument& child = result->rows.documents[1];
  EXPECT_EQ(top.child_ids, std::vector<std::string>{"physical:0:D1:child:S1:single"});
  EXPECT_EQ(top.instance_path, "Top");
  // Instance paths join the names with a backslash, starting from the root's file name without its
  // extension. The unique id path has no part for the root.
  EXPECT_EQ(child.instance_path, "Top\\U_Amp");
  EXPECT_EQ(child.instance_unique_id, "\\K");
  EXPECT_EQ(child.parent_id, "physical:0:D1");
  EXPECT_EQ(child.parent_sheet_symbol_id, "S1");
  EXPECT_EQ(child.channel_index, -1);
  ASSERT_EQ(result->rows.sheet_symbols.size(), 1u);
  const PhysicalSheetSymbol& symbol = result->rows.sheet_symbols[0];
  EXPECT_EQ(symbol.id, "physical:0:D1:sheet_symbol:K:single");
  EXPECT_EQ(symbol.owner_physical_document_id, "physical:0:D1");
  EXPECT_EQ(symbol.child_physical_document_id, "physical:0:D1:child:S1:single");
  EXPECT_EQ(symbol.logical_designator, "U_Amp");
  EXPECT_EQ(symbol.physical_designator, "U_Amp");
}

TEST(PhysicalHierarchy, RepeatMemberRows) {
  auto hierarchy = logical({{"Top.SchDoc", {{"REPEAT(CH,1,3)", "Sub", "ABCD"}}, "D1"}, {"Sub.SchDoc", {}, "D2"}});
  hierarchy.sheet_symbols[0].logical_sheet_symbol_id = "S1";
  // The range starts at 1, so counting from 1 and keeping the member values give the same numbers,
  // and one set of expectations serves both settings.
  for (const bool new_indexing : {true, false}) {
    SCOPED_TRACE(new_indexing);
    auto result = build_physical_hierarchy(hierarchy, hierarchy_options("HIERARCHICAL", new_indexing), nullptr, {});
    ASSERT_TRUE(result) << result.error().structured();
    ASSERT_EQ(result->rows.documents.size(), 4u);
    // Row 0 is the root, so member 2 sits at index 2. The sheet-symbol rows have no entry for the
    // root, which puts the same member at index 1 there.
    const PhysicalDocument& second = result->rows.documents[2];
    EXPECT_EQ(second.id, "physical:0:D1:child:S1:repeat:2");
    // The member number stands in front of the symbol's unique id, which keeps the members of one
    // symbol apart.
    EXPECT_EQ(second.instance_unique_id, "\\2ABCD");
    EXPECT_EQ(second.channel_alpha, "B");
    EXPECT_EQ(second.channel_prefix, "CH");
    EXPECT_EQ(second.channel_value, 2);
    EXPECT_EQ(second.channel_index, 2);
    EXPECT_EQ(second.room_name, "CH2");
    EXPECT_EQ(result->rows.sheet_symbols[1].id, "physical:0:D1:sheet_symbol:ABCD:repeat:2");
    EXPECT_EQ(result->rows.sheet_symbols[1].logical_designator, "CH2");
    EXPECT_EQ(result->rows.documents[1].channel_index, 1);
  }
}

TEST(PhysicalHierarchy, FlatModesListEveryReachableDocumentOnce) {
  // Top places Sub twice and Sub places Leaf. No symbol points to Alone, yet it is listed too,
  // after the others.
  auto result = physical({{"Top.SchDoc", {{"U1", "Sub", "K1"}, {"U2", "Sub", "K2"}}, "T"},
                          {"Sub.SchDoc", {{"V1", "Leaf", "K3"}}, "S"},
                          {"Leaf.SchDoc", {}, "L"},
                          {"Alone.SchDoc", {}, "A"}},
                         hierarchy_options("FLAT"));
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_EQ(ids(*result), (std::vector<std::string>{"physical:0:T", "physical:1:S", "physical:2:L", "physical:3:A"}));
  // Sub is reached through K1 first, so that symbol is recorded as its parent and the later K2
  // does not replace it.
  EXPECT_EQ(result->rows.documents[1].parent_sheet_symbol_id, "T:sheet_symbol:K1");
  EXPECT_FALSE(result->rows.documents[1].parent_id);
  std::vector<std::string> symbols;
  for (const auto& row : result->rows.sheet_symbols) symbols.push_back(row.id);
  // Both symbols keep a row although Sub has only one. The order follows the descent: U1, then V1
  // inside Sub, then U2. U1 and U2 place the same child, so their keys carry the trailing digits 1
  // and 2, while V1 stands alone and gets single.
  EXPECT_EQ(symbols, (std::vector<std::string>{"physical:0:T:sheet_symbol:K1:channel:1",
                                               "physical:1:S:sheet_symbol:K3:single",
                                               "physical:0:T:sheet_symbol:K2:channel:2"}));
}

TEST(PhysicalHierarchy, SheetSymbolRowCeiling) {
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"U1", "Sub", ""}}}, {"Sub.SchDoc", {}}};
  project::DesignLimits limits;
  // Zero means that no row is allowed, not that the count is unlimited, so a single symbol exceeds
  // it in both modes, and the project without symbols at the end still passes.
  limits.physical_sheet_symbols = 0;
  auto hierarchical = physical(documents, hierarchy_options(), limits);
  ASSERT_FALSE(hierarchical);
  EXPECT_NE(hierarchical.error().structured().find("resource: \"physical_sheet_symbols\", actual: 1, limit: 0"),
            std::string::npos);
  auto flat = physical(documents, hierarchy_options("GLOBAL"), limits);
  ASSERT_FALSE(flat);
  EXPECT_NE(flat.error().structured().find("resource: \"physical_sheet_symbols\", actual: 1, limit: 0"),
            std::string::npos);
  EXPECT_TRUE(physical({{"Top.SchDoc", {}}}, hierarchy_options("GLOBAL"), limits));
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
