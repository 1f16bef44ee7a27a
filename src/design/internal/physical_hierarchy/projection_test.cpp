/*
 * Checks the row projection on a three-document chain, feeding it occurrence lists that are either
 * taken from a real build or deliberately damaged. The fixture builds the physical hierarchy once,
 * and its project() method then reruns only the row projection with the list, limits and starting
 * total that a test chooses.
 */
#include "design/internal/physical_hierarchy/projection.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_hierarchy/physical_test_support.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using testing::hierarchy_options;
using testing::logical;

// Top places Sub through U1, Sub places Leaf through V1: three occurrences in a line.
struct ProjectionFixture {
  logical_hierarchy::LogicalHierarchy hierarchy =
      logical({{"Top.SchDoc", {{"U1", "Sub", ""}}}, {"Sub.SchDoc", {{"V1", "Leaf", ""}}}, {"Leaf.SchDoc", {}}});
  project::ProjectOptions options;
  PhysicalHierarchy built;

  explicit ProjectionFixture(std::string mode = "HIERARCHICAL") : options(hierarchy_options(std::move(mode))) {
    auto physical = build_physical_hierarchy(hierarchy, options, nullptr, {});
    EXPECT_TRUE(physical) << physical.error().structured();
    // After a failed build `built` stays empty, and the expectation above has already recorded the
    // error.
    if (physical) built = std::move(*physical);
  }

  DesignResult<PhysicalRows> project(const std::vector<PhysicalOccurrenceRow>& occurrences,
                                     const project::DesignLimits& limits = {}, std::uint64_t running_total = 0) {
    // The input only points at the fixture's members and the caller's list, which stay alive for
    // the whole call; the options are the ones the hierarchy was built with.
    const PhysicalProjectionInput input{&hierarchy,           &built.entries, &built.document_paths,
                                        &built.document_rooms, &occurrences,   &options};
    return build_physical_documents(input, limits, running_total);
  }
};

TEST(PhysicalRowProjection, MalformedOccurrenceListsAreRefused) {
  ProjectionFixture f;
  ASSERT_EQ(f.built.occurrences.size(), 3u);
  // The undamaged list must project first, so that a refusal below can be put down to the change
  // made in that case.
  ASSERT_TRUE(f.project(f.built.occurrences));
  using Rows = std::vector<PhysicalOccurrenceRow>;
  const Rows good = f.built.occurrences;
  // Works on a copy, so the damage done for one case does not reach the next.
  const auto changed = [&](auto change) {
    Rows rows = good;
    change(rows);
    return rows;
  };
  struct Case {
    const char* name;
    Rows occurrences;
    const char* reason;
  };
  // In the first case Leaf stands at row 1 and names parent 2 while only one row exists. In the
  // third, Leaf claims U1's entry although its path ends at V1's.
  for (const Case& c : std::initializer_list<Case>{
           {"child listed before its parent",
            {good[0], {2, good[2].entry, good[2].logical_document, 0, 1}, {0, good[1].entry, good[1].logical_document, 0, 2}},
            "physical occurrence parent path was not materialized first"},
           {"ordinal gap", changed([](Rows& r) { r[1].ordinal = 2; }), "physical occurrence ordinal is not contiguous"},
           {"entry of another level", changed([&](Rows& r) { r[2].entry = good[1].entry; }),
            "physical occurrence path does not end at its logical document"},
           {"path beyond the document's paths", changed([](Rows& r) { r[1].path_index = 5; }),
            "physical occurrence path does not end at its logical document"},
           {"entry beyond the entry list", changed([](Rows& r) { r[1].entry = 9; }),
            "physical occurrence path does not end at its logical document"},
           {"child without a parent", changed([](Rows& r) { r[1].parent.reset(); }),
            "physical occurrence parent path was not materialized first"},
       }) {
    SCOPED_TRACE(c.name);
    auto rows = f.project(c.occurrences);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().structured(),
              std::string("Invariant { phase: \"physical_hierarchy\", reason: \"") + c.reason + "\" }");
  }
}

TEST(PhysicalRowProjection, NoOccurrencesAndTheRunningTotal) {
  for (const char* mode : {"HIERARCHICAL", "FLAT"}) {
    SCOPED_TRACE(mode);
    ProjectionFixture f(mode);
    // With no occurrences nothing is generated, so the starting total of 17 must come back
    // unchanged in both modes.
    auto empty = f.project({}, {}, 17);
    ASSERT_TRUE(empty) << empty.error().structured();
    EXPECT_TRUE(empty->documents.empty());
    EXPECT_TRUE(empty->sheet_symbols.empty());
    EXPECT_EQ(empty->generated_string_total, 17u);

    project::DesignLimits limits;
    limits.total_generated_string_bytes = 10;
    // The start of 11 is already above the ceiling of 10, so the projection fails before it builds
    // a row, and both modes must give the same error.
    auto over = f.project(f.built.occurrences, limits, 11);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().structured(),
              "LimitExceeded { phase: \"compiler\", resource: \"total_generated_string_bytes\", actual: 11, limit: "
              "10, source_identity: None }");

    auto rows = f.project(f.built.occurrences, {}, 17);
    ASSERT_TRUE(rows) << rows.error().structured();
    EXPECT_EQ(rows->documents.size(), 3u);
    // Two symbols, U1 and V1, place the two documents below the top. The hierarchical mode gets
    // these rows from the occurrences and the flat mode from its walk over the entries.
    EXPECT_EQ(rows->sheet_symbols.size(), 2u);
    // Only growth is checked, so the test does not depend on the exact length of the generated
    // texts.
    EXPECT_GT(rows->generated_string_total, 17u);
  }
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
