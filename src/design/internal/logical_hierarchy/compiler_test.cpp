/*
 * Exercises the compile of sheet symbols on small sets of documents, and calls the clause parser,
 * the text helpers and the test counter directly. Most tests go through `compile`, which builds
 * documents, keys and extracts from short specs and returns the changed documents and counters
 * along with the table. This lets a test compare the records with the links written into the
 * documents and with the budget spent. Limit and error tests compare the structured error text, so
 * they also fix the resource names and the order of charges.
 */
#include "design/internal/logical_hierarchy/compiler.hpp"

#include <gtest/gtest.h>

#include "design/internal/logical_hierarchy/hierarchy_test_support.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

using testing::build_logical;
using testing::DocumentSpec;
using testing::make_documents;
using testing::make_extracts;
using testing::make_keys;

// Compiles the documents alone (no cycle check), with the given budget.
struct Compiled {
  // Holds the state after the compile, including the symbol identities written into the documents.
  std::vector<LogicalDocument> documents;
  DesignResult<LogicalSymbolTable> table;
  // Kept after the compile so that tests can read how much of each budget was used.
  LogicalCounts counts;
};
Compiled compile(const std::vector<DocumentSpec>& specs, project::DesignLimits limits = {}) {
  // The empty table is a placeholder that the result of the compile replaces.
  Compiled out{make_documents(specs), LogicalSymbolTable{}, LogicalCounts(limits)};
  const auto keys = make_keys(out.documents);
  const auto extracts = make_extracts(specs);
  out.table = compile_logical_hierarchy(extracts, out.documents, keys, out.counts);
  return out;
}

// S1 is masked and gets no record, but it still takes position 1, so S2 keeps position 2. S4 has
// the source object id U5, which replaces the position tail.
TEST(LogicalHierarchyCompile, IdentitiesFollowSourceObjectOrPositionCountingMaskedSymbols) {
  auto compiled = compile({{"Top.SchDoc",
                            {{"S0", "", ""}, {"S1", "", "", true}, {"S2", "", ""}, {"S3", "", ""}, {"S4", "", "U5"}},
                            "doc:7"}});
  ASSERT_TRUE(compiled.table) << compiled.table.error().structured();
  const auto& symbols = compiled.table->logical_sheet_symbols;
  const std::vector<std::string> expected{"doc:7:sheet_symbol:sheet_symbol:0", "doc:7:sheet_symbol:sheet_symbol:2",
                                          "doc:7:sheet_symbol:sheet_symbol:3", "doc:7:sheet_symbol:U5"};
  ASSERT_EQ(symbols.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(symbols[i].logical_sheet_symbol_id, expected[i]);
  EXPECT_EQ(compiled.documents[0].document_sheet_symbol_ids, expected);
  // Four of the five symbols have records, and the range counts records, not extracts.
  EXPECT_EQ(compiled.table->logical_owner_ranges, (std::vector<IndexRange>{{0, 4}}));
}

// Each case is one symbol on Top. "sub\Sub.SchDoc" differs from the path of Sub but has its file
// name. "Sub.SchDoc;sub.schdoc" shrinks to one key, yet the undivided text equals neither path nor
// file name, so the stem kind remains. "Power" takes document 2 because it comes before 3, and
// "Top.SchDoc" names only its own sheet.
TEST(LogicalHierarchyCompile, ChildMatchKinds) {
  struct Case {
    const char* child_filename;
    const char* kind;
    // Document indices in the order in which the names stand in the text.
    std::vector<std::uint64_t> candidates;
  };
  // Documents: 0 Top (holds the symbol), 1 Sub.SchDoc, 2 Power.SchDoc, 3 lib/Power.SchDoc,
  // 4 A.SchDoc, 5 B.SchDoc.
  for (const Case& c : std::initializer_list<Case>{
           {"Sub.SchDoc", "file_name", {1}},
           {"Sub", "file_stem", {1}},
           {"sub\\Sub.SchDoc", "file_name", {1}},
           {" P:\\proj\\sub.schdoc ", "source_path", {1}},
           {"Sub.SchDoc;", "file_stem", {1}},
           {"Sub.SchDoc;sub.schdoc", "file_stem", {1}},
           {"Power", "file_stem", {2}},
           {"A.SchDoc; B.SchDoc", "managed_multi_name", {4, 5}},
           {"Top.SchDoc", "unresolved", {}},
           {"folder/Sheet.txt", "unresolved", {}},
           {"", "missing_filename", {}},
           {" ; ;", "missing_filename", {}},
       }) {
    SCOPED_TRACE(c.child_filename);
    auto compiled = compile({{"Top.SchDoc", {{"S", c.child_filename, ""}}},
                             {"Sub.SchDoc", {}},
                             {"Power.SchDoc", {}},
                             {"Power.SchDoc", {}, "", "P:/proj/lib/Power.SchDoc"},
                             {"A.SchDoc", {}},
                             {"B.SchDoc", {}}});
    ASSERT_TRUE(compiled.table) << compiled.table.error().structured();
    const auto& symbol = compiled.table->logical_sheet_symbols[0];
    EXPECT_EQ(symbol.child_match_kind, c.kind);
    EXPECT_EQ(compiled.table->logical_child_indices[0], c.candidates);
    EXPECT_EQ(symbol.child_logical_document_ids.size(), c.candidates.size());
    EXPECT_EQ(symbol.child_logical_document_id.has_value(), !c.candidates.empty());
    for (std::uint64_t candidate : c.candidates) {
      // Exactly one parent identity is expected, so a name written twice must not link the child
      // twice.
      EXPECT_EQ(compiled.documents[candidate].parent_sheet_symbol_ids,
                std::vector<std::string>{symbol.logical_sheet_symbol_id});
    }
    if (!c.candidates.empty()) {
      // With several candidates, the path is that of the first name, here A.
      EXPECT_EQ(symbol.child_source_path, compiled.documents[c.candidates[0]].source_path);
    }
  }
}

TEST(LogicalHierarchyCompile, RepeatedChildNamesAreDroppedAfterOneChargedTest) {
  auto compiled = compile({{"Top.SchDoc", {{"S", "A.SchDoc;a.schdoc", ""}}}, {"A.SchDoc", {}}});
  ASSERT_TRUE(compiled.table);
  // Only the first name reaches this charge; the second is dropped before it.
  EXPECT_EQ(compiled.counts.cross_references.used, 1u);
  // One test drops the second name; the stem scan tests Top and then finds A.
  EXPECT_EQ(compiled.counts.name_resolution_candidate_tests.used, 3u);
}

// The accepted cases cover letter case, blanks, a plus sign, a leading zero, an empty prefix and
// text after the clause. Among the refused ones, 2147483648 is one above the 32-bit range, "1.0"
// stops at the dot, and the blank number is empty once trimmed.
TEST(LogicalHierarchyCompile, RepeatClauses) {
  struct Case {
    std::string_view designator;
    std::optional<std::string> prefix;  // absent: not a repeat
    std::uint64_t start = 0;
    std::uint64_t end = 0;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"REPEAT(CH,1,4)", "CH", 1, 4},
           {"Repeat ( CH , 01 , 4 ) spare", "CH", 1, 4},
           {" repeat (X, +2, 2)", "X", 2, 2},
           {"REPEAT(,0,0)", "", 0, 0},
           {std::string_view("REPEAT(A,1,3\0\0)", 16), "A", 1, 3},
           {"xREPEAT(A,1,2)", std::nullopt},
           {"REPEAT(A,4,1)", std::nullopt},
           {"REPEAT(A,-1,2)", std::nullopt},
           {"REPEAT(A,1,2,3)", std::nullopt},
           {"REPEAT(A,1)", std::nullopt},
           {"REPEAT(A,1,2", std::nullopt},
           {"REPEAT(A,1.0,2)", std::nullopt},
           {"REPEAT(A,1,2147483648)", std::nullopt},
           {"REPEAT(A, ,2)", std::nullopt},
           {"U1", std::nullopt},
       }) {
    SCOPED_TRACE(c.designator);
    auto clause = parse_repeat_clause(c.designator);
    // A designator without a valid clause is still a success that holds nothing; only a wrapped
    // range would be an error.
    ASSERT_TRUE(clause) << clause.error().structured();
    ASSERT_EQ(clause->has_value(), c.prefix.has_value());
    if (!c.prefix) continue;
    EXPECT_EQ((*clause)->prefix, *c.prefix);
    EXPECT_EQ((*clause)->start, c.start);
    EXPECT_EQ((*clause)->end, c.end);
  }
}

// From 1 to -2147483648 the 32-bit span wraps to 2147483647, which is not negative, so the clause
// is an error and not merely absent. The symbol has no child name, which shows that the clause is
// read for such symbols too.
TEST(LogicalHierarchyCompile, WrappedNegativeRepeatEndFailsTheCompile) {
  auto compiled = compile({{"Top.SchDoc", {{"REPEAT(A,1,-2147483648)", "", ""}}}});
  ASSERT_FALSE(compiled.table);
  EXPECT_EQ(compiled.table.error().structured(),
            "InvalidSourceBundle { field: \"sheet_symbol_repeat_range\", reason: \"wrapped negative endpoints are "
            "not supported\" }");
}

// Checks that the parsed clause reaches the record, with the prefix copied and both ends kept.
TEST(LogicalHierarchyCompile, RepeatSymbolCarriesItsRange) {
  auto compiled = compile({{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Sub.SchDoc", ""}}}, {"Sub.SchDoc", {}}});
  ASSERT_TRUE(compiled.table);
  const auto& symbol = compiled.table->logical_sheet_symbols[0];
  EXPECT_TRUE(symbol.is_repeat);
  EXPECT_EQ(symbol.repeat_prefix, "CH");
  EXPECT_EQ(symbol.repeat_start, 1u);
  EXPECT_EQ(symbol.repeat_end, 4u);
}

TEST(LogicalHierarchyCompile, IdentityAtThePerTextLimitPassesAndOneByteMoreFails) {
  // "d:sheet_symbol:U5" is 17 bytes.
  project::DesignLimits limits;
  limits.generated_string_bytes = 17;
  // The identity has 1 + 14 + 2 = 17 bytes and no other text of this symbol is longer, so the
  // whole compile passes.
  auto exact = compile({{"T", {{"S", "", "U5"}}, "d"}}, limits);
  EXPECT_TRUE(exact.table) << exact.table.error().structured();
  // The identity is the first text charged, so it is the one that the error names.
  limits.generated_string_bytes = 16;
  auto over = compile({{"T", {{"S", "", "U5"}}, "d"}}, limits);
  ASSERT_FALSE(over.table);
  EXPECT_EQ(over.table.error().structured(),
            "LimitExceeded { phase: \"logical_hierarchy\", resource: \"logical_sheet_symbol_id\", actual: 17, limit: "
            "16, source_identity: None }");
}

TEST(LogicalHierarchyCompile, TotalBudgetAndTestCeilingStopTheCompile) {
  project::DesignLimits limits;
  // The identity is within the default limit for one text, but nothing was charged before it, so
  // the total goes from 0 to 17 and passes 10.
  limits.total_generated_string_bytes = 10;
  auto total = compile({{"T", {{"S", "", "U5"}}, "d"}}, limits);
  ASSERT_FALSE(total.table);
  EXPECT_NE(total.table.error().structured().find("resource: \"total_generated_string_bytes\", actual: 17, limit: 10"),
            std::string::npos);

  limits = {};
  limits.name_resolution_candidate_tests = 1;  // the child name needs two: Top, then Sub
  auto tests = compile({{"Top.SchDoc", {{"S", "Sub", ""}}}, {"Sub.SchDoc", {}}}, limits);
  ASSERT_FALSE(tests.table);
  // Sub has index 1, so both tests are charged in one call, and the error reports 2.
  EXPECT_NE(tests.table.error().structured().find("resource: \"name_resolution_candidate_tests\", actual: 2, limit: 1"),
            std::string::npos);
}

// Each range starts where the one before ended. A and C have no symbols and get {0, 0} and {2, 2},
// which keeps the entry of D at index 3.
TEST(LogicalHierarchyCompile, DocumentsWithoutSymbolsGetEmptyRangesInPlace) {
  auto compiled = compile({{"A", {}}, {"B", {{"S", "", ""}, {"T", "", ""}}}, {"C", {}}, {"D", {{"U", "", ""}}}});
  ASSERT_TRUE(compiled.table);
  EXPECT_EQ(compiled.table->logical_owner_ranges, (std::vector<IndexRange>{{0, 0}, {0, 2}, {2, 2}, {2, 3}}));
}

TEST(LogicalBudget, CandidateTestsChargedTogetherFailLikeSingleTests) {
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 5;
  LogicalCounts counts(limits);
  // Sets up 3 used of 5, so that a charge of 2 lands exactly on the limit and still passes.
  counts.name_resolution_candidate_tests.used = 3;
  EXPECT_TRUE(counts.name_resolution_candidate_tests.charge(2));
  // The counter now stands at 5. A charge of 4 reports 6 and not 9, because the first of four
  // single tests would already have failed at 6.
  auto over = counts.name_resolution_candidate_tests.charge(4);
  ASSERT_FALSE(over);
  EXPECT_NE(over.error().structured().find("actual: 6, limit: 5"), std::string::npos);
  counts.name_resolution_candidate_tests.rule.limit = UINT64_MAX;
  // One more test would reach the largest value, which the limit allows, and the second would
  // wrap. The failure is therefore an overflow and not an exceeded limit.
  counts.name_resolution_candidate_tests.used = UINT64_MAX - 1;
  auto wrapped = counts.name_resolution_candidate_tests.charge(2);
  ASSERT_FALSE(wrapped);
  EXPECT_NE(wrapped.error().structured().find("ArithmeticOverflow"), std::string::npos);
}

// Only the last extension goes, even if the name left is empty or ends with another one. "sch"
// stays because it has no dot.
TEST(SchematicExtension, StripsOneExtensionIgnoringAsciiCase) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{"Sub.SchDoc", "Sub"},
                                                  {"sub.SCHDOT", "sub"},
                                                  {"old.sch", "old"},
                                                  {"a.sch.SchDoc", "a.sch"},
                                                  {".SchDoc", ""},
                                                  {"Sub.txt", "Sub.txt"},
                                                  {"sch", "sch"}}) {
    EXPECT_EQ(strip_schematic_extension(c.in), c.out) << c.in;
  }
  // The explicit length 9 keeps the two U+0000 characters in the view; they must go first, or the
  // blanks before them would not be at the end.
  EXPECT_EQ(trim_repeat_number(std::string_view("\t 12 \r\n\0\0", 9)), "12");
}

// The keys match the two documents and only the extracts are one short, so this fails on the
// extract count alone.
TEST(LogicalHierarchyCompile, MisalignedInputsAreRefused) {
  std::vector<LogicalDocument> documents(2);
  LogicalCounts counts;
  const std::vector<std::vector<SheetSymbolExtract>> extracts(1);
  const std::vector<LogicalDocumentKeys> keys(2);
  EXPECT_FALSE(compile_logical_hierarchy(extracts, documents, keys, counts));
}

}  // namespace
}  // namespace norvex::design::internal::logical_hierarchy
