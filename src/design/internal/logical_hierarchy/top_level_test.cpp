/*
 * Builds small hierarchies from a table of documents and checks which document becomes the top
 * level and which fall off its main path. The first test goes through build_logical and compares
 * the candidate list, the flag on each document, the chosen name and the off-path ids. The second
 * calls choose_top_level_document directly with a work limit of zero, to show when a choice is
 * charged to the counts.
 */
#include "design/internal/logical_hierarchy/top_level.hpp"

#include <gtest/gtest.h>

#include "design/internal/logical_hierarchy/hierarchy_test_support.hpp"

namespace norvex::design::internal::logical_hierarchy {
namespace {

using testing::build_logical;
using testing::DocumentSpec;

// The choice is an optional index into the built documents. Two documents may share a file name,
// so there the off-path ids tell which was taken: with two Power.SchDoc, "p2" off the path means
// "p1" won.
std::string top_name(const testing::BuiltHierarchy& built) {
  return built.top_level_document ? built.hierarchy.documents[*built.top_level_document].file_name : "none";
}

TEST(TopLevelDocument, ChoiceAndMainPath) {
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    std::optional<std::string> saved;
    // Indexes into `documents`; vectors compare element by element, so the order counts here and
    // in `off_main_path`.
    std::vector<std::uint64_t> candidates;
    const char* top;
    std::vector<std::string> off_main_path;
  };
  // In the repeat case both Plain and Rep are parentless, and REPEAT(CH,1,4) weighs as four
  // against three plain symbols. Rep wins and reaches D, which leaves "plain" and its child "c"
  // off the path.
  for (const Case& c : std::initializer_list<Case>{
           {"no documents", {}, std::nullopt, {}, "none", {}},
           {"parentless sheets: the smallest natural stem",
            {{"Sheet10.SchDoc", {}, "d10"}, {"Sheet2.SchDoc", {}, "d2"}, {"Sheet3.SchDoc", {}, "d3"}},
            std::nullopt,
            {0, 1, 2},
            "Sheet2.SchDoc",
            {"d10", "d3"}},
           {"one parent of two children",
            {{"Top.SchDoc", {{"A", "A", ""}, {"B", "B", ""}}, "t"}, {"A.SchDoc", {}, "a"}, {"B.SchDoc", {}, "b"}},
            std::nullopt,
            {0},
            "Top.SchDoc",
            {}},
           {"equal stems in two folders: the earlier",
            {{"Power.SchDoc", {}, "p1", "P:/x/Power.SchDoc"}, {"Power.SchDoc", {}, "p2", "P:/y/Power.SchDoc"}},
            std::nullopt,
            {0, 1},
            "Power.SchDoc",
            {"p2"}},
           {"one repeat of four outranks three plain symbols",
            {{"Plain.SchDoc", {{"U1", "C", ""}, {"U2", "C", ""}, {"U3", "C", ""}}, "plain"},
             {"Rep.SchDoc", {{"REPEAT(CH,1,4)", "D", ""}}, "rep"},
             {"C.SchDoc", {}, "c"},
             {"D.SchDoc", {}, "d"}},
            std::nullopt,
            {0, 1},
            "Rep.SchDoc",
            {"plain", "c"}},
           {"the saved top level wins even with parents; its parents are off the main path",
            {{"Top.SchDoc", {{"S", "Mid", ""}}, "t"}, {"Mid.SchDoc", {{"S", "Leaf", ""}}, "m"}, {"Leaf.SchDoc", {}, "l"}},
            "p:/PROJ/mid.schdoc",
            {1},
            "Mid.SchDoc",
            {"t"}},
           {"a saved top level that matches two documents leaves the parentless ones",
            {{"A.SchDoc", {}, "a1", "P:/x/A.SchDoc"}, {"A.SchDoc", {}, "a2", "P:/X/a.schdoc"}, {"B.SchDoc", {}, "b"}},
            "p:/x/a.SCHDOC",
            {0, 1, 2},
            "A.SchDoc",
            {"a2", "b"}},
           {"a document reached only through a cut edge is off the main path",
            {{"A.SchDoc", {{"S", "B", ""}}, "a"}, {"B.SchDoc", {{"S", "A", ""}}, "b"}},
            "P:/proj/B.SchDoc",
            {1},
            "B.SchDoc",
            {"a"}},
       }) {
    SCOPED_TRACE(c.name);
    auto built = build_logical(c.documents, {}, c.saved);
    // Stops the whole test, later cases included, because the lines below dereference `built`.
    ASSERT_TRUE(built) << built.error().structured();
    EXPECT_EQ(built->candidates, c.candidates);
    // Checks the flag both ways: a document missing from the list must not carry it.
    for (std::uint64_t d = 0; d < c.documents.size(); ++d) {
      const bool candidate = std::find(c.candidates.begin(), c.candidates.end(), d) != c.candidates.end();
      EXPECT_EQ(built->hierarchy.documents[d].is_top_level_candidate, candidate) << d;
    }
    EXPECT_EQ(top_name(*built), c.top);
    EXPECT_EQ(built->hierarchy.no_main_path_document_ids, c.off_main_path);
    // The id and the index must be set or absent together; the case without documents covers
    // absence.
    EXPECT_EQ(built->hierarchy.top_level_document_id.has_value(), built->top_level_document.has_value());
  }
}

TEST(TopLevelDocument, ChoosingAmongSeveralNeedsCandidateTests) {
  std::vector<LogicalDocument> documents(2);
  documents[0].file_name = "A.SchDoc";
  documents[1].file_name = "B.SchDoc";
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 0;
  LogicalCounts counts(limits);
  // A lone candidate is returned without spending a test, so the zero limit still holds.
  auto single = choose_top_level_document(documents, {1}, {0, 0}, counts);
  ASSERT_TRUE(single);
  EXPECT_EQ(*single, std::optional<std::uint64_t>(1));
  // With two candidates the first test is counted, and 1 exceeds 0.
  auto refused = choose_top_level_document(documents, {0, 1}, {0, 0}, counts);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"logical_hierarchy\", resource: \"name_resolution_candidate_tests\", actual: 1, "
            "limit: 0, source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::logical_hierarchy
