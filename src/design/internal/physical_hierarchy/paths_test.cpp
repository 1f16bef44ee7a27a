/*
 * Exercises the path computation in two ways: through the whole hierarchy build, from short
 * document descriptions, and directly on a PathState with handmade entries where the build would
 * stop early or hide what is measured. Together the tests cover names and numbering, the depth and
 * path ceilings, documents without paths, cycles and the text budget. Several expected values sit
 * exactly on a limit, so a check that is off by one shows up.
 */
#include "design/internal/physical_hierarchy/paths.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_hierarchy/physical_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using testing::DocumentSpec;
using testing::hierarchy_options;
using testing::logical;
using testing::physical;

// Per path of one document: its last level's sort name, ordinal and differentiator.
struct LastLevel {
  // The instance name with the local index written straight after it: "U10" is U1 with local index
  // 0, not an instance called U10.
  std::string sort_name;
  std::uint64_t ordinal;
  std::uint64_t differentiator;
  bool operator==(const LastLevel&) const = default;
};
// Paths are returned in their final order, so comparing the whole vector checks the sorting as
// well as the numbers. The "<top>" marker stands for a path without levels, which has no last
// level to read.
std::vector<LastLevel> last_levels(const PhysicalHierarchy& hierarchy, std::uint64_t document) {
  std::vector<LastLevel> levels;
  for (const auto& path : hierarchy.document_paths[document]) {
    if (path.empty()) {
      levels.push_back({"<top>", 0, 0});
    } else {
      levels.push_back({path.back().sort_name, path.back().ordinal, path.back().differentiator});
    }
  }
  return levels;
}

// Lets a failed EXPECT_EQ print levels as, for example, U10/0/1.
std::ostream& operator<<(std::ostream& out, const LastLevel& level) {
  return out << level.sort_name << "/" << level.ordinal << "/" << level.differentiator;
}

TEST(HierarchyPaths, OrdinalsAndDifferentiators) {
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    // Index into `documents` of the one whose paths are checked.
    std::uint64_t document;
    std::vector<LastLevel> levels;
  };
  // The repeated symbol CH from 1 to 4 becomes the instances CH1 to CH4, with local indices 0 to
  // 3. In the three-instance case Leaf has a single parent entry, so its local index stays 0 and
  // the ordinals alone separate its paths. In the last case U1 gets local index 0 and u1 gets 1,
  // because MidA sorts before MidB.
  for (const Case& c : std::initializer_list<Case>{
           {"a document without parents has the path without levels", {{"Top.SchDoc", {}}}, 0, {{"<top>", 0, 0}}},
           {"two plain symbols: the local index follows the name",
            {{"Top.SchDoc", {{"U2", "Sub", "b"}, {"U1", "Sub", "a"}}}, {"Sub.SchDoc", {}}},
            1,
            {{"U10", 0, 1}, {"U21", 1, 1}}},
           {"two symbols with one designator are told apart",
            {{"Top.SchDoc", {{"U1", "Sub", "a"}, {"U1", "Sub", "b"}}}, {"Sub.SchDoc", {}}},
            1,
            {{"U10", 0, 1}, {"U11", 1, 2}}},
           {"channel members take their ordinal plus one",
            {{"Top.SchDoc", {{"REPEAT(CH,1,4)", "Sub", ""}}}, {"Sub.SchDoc", {}}},
            1,
            {{"CH10", 0, 1}, {"CH21", 1, 2}, {"CH32", 2, 3}, {"CH43", 3, 4}}},
           {"a child follows its parent's three instances",
            {{"Top.SchDoc", {{"REPEAT(M,1,3)", "Mid", ""}}}, {"Mid.SchDoc", {{"U1", "Leaf", ""}}}, {"Leaf.SchDoc", {}}},
            2,
            {{"U10", 0, 1}, {"U10", 1, 2}, {"U10", 2, 3}}},
           // Leaf is placed as U1 under X1 and as u1 under X2: path order puts U1 first, the
           // en-US collation puts u1 first among names equal ignoring case.
           {"names equal ignoring case are numbered in collation order",
            {{"Top.SchDoc", {{"X1", "MidA", "x1"}, {"X2", "MidB", "x2"}}},
             {"MidA.SchDoc", {{"U1", "Leaf", "p"}}},
             {"MidB.SchDoc", {{"u1", "Leaf", "q"}}},
             {"Leaf.SchDoc", {}}},
            3,
            {{"U10", 0, 2}, {"u11", 1, 1}}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(c.documents);
    ASSERT_TRUE(result) << result.error().structured();
    EXPECT_EQ(last_levels(*result, c.document), c.levels);
  }
}

TEST(HierarchyPaths, DepthAndDocumentCeilings) {
  // Leaf is three levels deep; the hierarchy has 1 + 1 + 2 + 2 = 6 paths.
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"M", "Mid", ""}}},
                                            {"Mid.SchDoc", {{"REPEAT(S,1,2)", "Sub", ""}}},
                                            {"Sub.SchDoc", {{"L", "Leaf", ""}}},
                                            {"Leaf.SchDoc", {}}};
  project::DesignLimits limits;
  // Both limits equal exactly what the hierarchy needs, which must still pass.
  limits.hierarchy_depth = 3;
  limits.physical_documents = 6;
  EXPECT_TRUE(physical(documents, hierarchy_options(), limits));
  // Sub's paths already have two levels, so extending one for Leaf asks for a third.
  limits.hierarchy_depth = 2;
  auto deep = physical(documents, hierarchy_options(), limits);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().structured(),
            "LimitExceeded { phase: \"physical_hierarchy\", resource: \"hierarchy_depth\", actual: 3, limit: 2, "
            "source_identity: None }");
  limits.hierarchy_depth = 3;
  // Top, Mid and Sub account for four paths and Leaf's first is the fifth, so its second is
  // refused as number 6.
  limits.physical_documents = 5;
  auto many = physical(documents, hierarchy_options(), limits);
  ASSERT_FALSE(many);
  EXPECT_NE(many.error().structured().find("resource: \"physical_documents\", actual: 6, limit: 5"),
            std::string::npos);
}

TEST(HierarchyPaths, DocumentsOffTheMainPathHaveNoPaths) {
  // Zed places Sub, but nothing places Zed, so it is the one document off the main path.
  auto hierarchy = logical({{"Top.SchDoc", {{"U1", "Sub", ""}}}, {"Sub.SchDoc", {}}, {"Zed.SchDoc", {{"V", "Sub", ""}}}});
  ASSERT_EQ(hierarchy.no_main_path_document_ids.size(), 1u);
  auto result = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, {});
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_TRUE(result->document_paths[2].empty());
  // Sub's only path comes through Top; the parent without paths adds none.
  EXPECT_EQ(result->document_paths[1].size(), 1u);

  // A child whose only parent has no path is a top-level document of its own.
  hierarchy.no_main_path_document_ids = {hierarchy.documents[0].logical_document_id};
  auto orphan = build_physical_hierarchy(hierarchy, hierarchy_options(), nullptr, {});
  ASSERT_FALSE(orphan);  // the selected top document itself has no path now
  // The whole build fails for this hierarchy, so the state is driven directly. Top is marked off
  // the main path and gets an empty slot; Sub therefore gathers nothing from its parent entry and
  // receives the path without levels.
  auto paths = [&] {
    RunningCount budget = generated_text_total(UINT64_MAX, 0);
    std::vector<HierarchyEntry> entries{{"U1", 0, 1, 0, -1, -1}};
    auto index = index_entries(entries, 3, EntryEnd::Child, "test");
    project::DesignLimits limits;
    auto state = make_path_state(hierarchy, entries, *index, limits, budget);
    EXPECT_TRUE(build_document_paths(*state, 1));
    // Moved out because the state, which owns the paths, ends with the lambda.
    return std::move(*state->slots[1]);
  }();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0].empty());
}

TEST(HierarchyPaths, EntriesThatStillFormACycleAreRefused) {
  auto hierarchy = logical({{"A.SchDoc", {}}, {"B.SchDoc", {}}});
  // X leads from document 0 to 1 and Y from 1 back to 0. Starting at 0, the computation asks for
  // 1, which asks for 0 while that is still being computed.
  const std::vector<HierarchyEntry> entries{{"X", 0, 1, 0, -1, -1}, {"Y", 1, 0, 0, -1, -1}};
  // Both entries refer to sheet symbol 0, and these documents have no symbols of their own.
  // Without one, local_indices would refuse the entries before the cycle is reached.
  hierarchy.sheet_symbols.resize(1);
  // A document marked off the main path gets an empty slot without its parents being visited,
  // which would hide the cycle.
  hierarchy.no_main_path_document_ids.clear();
  auto index = index_entries(entries, 2, EntryEnd::Child, "test");
  RunningCount budget = generated_text_total(UINT64_MAX, 0);
  project::DesignLimits limits;
  auto state = make_path_state(hierarchy, entries, *index, limits, budget);
  ASSERT_TRUE(state);
  auto result = build_document_paths(*state, 0);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().structured(),
            "Invariant { phase: \"physical_hierarchy\", reason: \"retained hierarchy entries contain a cycle\" }");
}

TEST(HierarchyPaths, SortNamesAreChargedAndLimited) {
  auto hierarchy = logical({{"Top.SchDoc", {{"ABCD", "Sub", ""}}}, {"Sub.SchDoc", {}}});
  const std::vector<HierarchyEntry> entries{{"ABCD", 0, 1, 0, -1, -1}};
  auto index = index_entries(entries, 2, EntryEnd::Child, "test");
  // Takes the limit for one text and the limit for all texts together, and returns the bytes
  // charged, so the two limits can be tried separately.
  const auto sub_paths = [&](std::uint64_t per_text, std::uint64_t total) {
    project::DesignLimits limits;
    limits.generated_string_bytes = per_text;
    RunningCount budget = generated_text_total(total, 0);
    auto state = make_path_state(hierarchy, entries, *index, limits, budget);
    auto built = build_document_paths(*state, 1);
    return built ? DesignResult<std::uint64_t>(budget.used) : platform::forward_error(built);
  };
  // Top's path has no levels and costs nothing, so Sub's one name makes up the whole charge, and
  // it fits both limits exactly.
  EXPECT_EQ(sub_paths(5, 5), 5u);  // "ABCD0"
  auto long_name = sub_paths(4, 5);
  ASSERT_FALSE(long_name);
  EXPECT_NE(long_name.error().structured().find("resource: \"hierarchy_sort_name\", actual: 5, limit: 4"),
            std::string::npos);
  // The name itself is within its own limit here; the total for all texts refuses it.
  auto over_budget = sub_paths(5, 4);
  ASSERT_FALSE(over_budget);
  EXPECT_NE(over_budget.error().structured().find("resource: \"total_generated_string_bytes\", actual: 5, limit: 4"),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
