/*
 * Checks the bundle builder on small sheets put together in memory. One test reads every field of
 * a traced row, one runs a table of layouts that should or should not connect, and one covers
 * providers sharing a point and the limit on geometric tests. They share a chained sheet builder,
 * and each build gets its own budget, so nothing spent in one affects another.
 */
#include "design/internal/assembly_parts/public_rows/harness_bundles.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvex::design::internal::assembly_parts::public_rows {
namespace {

using local_aggregate::AggregateItemKind;
using netlist::ConnectivityPoint;

// The first two values are whole coordinates and the last two their fractional parts, so at(0, 0,
// 0, 10000) lies slightly off (0, 0) in y.
ConnectivityPoint at(std::int64_t x, std::int64_t y, std::int64_t x_frac = 0, std::int64_t y_frac = 0) {
  return {x, y, x_frac, y_frac};
}

// Each method appends one object and returns the sheet, so calls can be chained. The order of
// calls matters, since items and harnesses are ranked by their place in the source.
struct Sheet {
  local_aggregate::AggregateSource source;

  Sheet& item(AggregateItemKind kind, std::string name, ConnectivityPoint point, std::string harness_type = {}) {
    local_aggregate::AggregateItem made;
    made.kind = kind;
    made.name = name;
    // The suffix is the item's index, read before the item is added, which keeps ids distinct even
    // for equal names.
    made.object_id = "obj-" + name + "-" + std::to_string(source.items.size());
    made.harness_type = std::move(harness_type);
    made.points = {point};
    source.items.push_back(std::move(made));
    return *this;
  }
  Sheet& harness(std::vector<ConnectivityPoint> points, std::optional<std::string> uid = std::nullopt) {
    source.signal_harnesses.push_back({std::move(points), std::move(uid)});
    return *this;
  }
  Sheet& connector(ConnectivityPoint point, std::string uid, std::vector<std::string> entries = {}) {
    local_aggregate::AggregateConnector made;
    made.uid = std::move(uid);
    made.point = point;
    // All entries sit at the connector's point, as the builder reads nothing of them but their
    // names.
    for (std::string& name : entries) made.entries.push_back({std::move(name), "", "", point});
    source.connectors.push_back(std::move(made));
    return *this;
  }
};

// The path runs from the connector at (0, 0) along the first harness to (10, 0), then along the
// second to (10, 10), where "Bus1" stands. The crossing harness meets the first at (5, 0), a
// vertex of neither, and so must not be joined.
TEST(HarnessBundles, FollowTheHarnessesFromTheConnectorToThePortTheyReach) {
  Sheet sheet;
  sheet.item(AggregateItemKind::Port, "Bus1", at(10, 10))
      .item(AggregateItemKind::Port, "BUS1", at(50, 50))
      .item(AggregateItemKind::Port, "Other", at(60, 60))
      .harness({at(0, 0), at(10, 0)}, " h1 ")
      .harness({at(10, 0), at(10, 10)}, "h1")
      .harness({at(5, -5), at(5, 5)}, "crossing")  // crosses the first in its middle only
      .connector(at(0, 0), "  C1 ", {"A", "B"});
  AssemblyBudget budget;
  auto bundles = build_harness_bundles(sheet.source, budget);
  ASSERT_TRUE(bundles.has_value()) << bundles.error().structured();
  ASSERT_EQ(bundles->size(), 1u);
  const compiled_design::HarnessBundleEndpoint& bundle = (*bundles)[0];
  EXPECT_EQ(bundle.name, "Bus1");
  // "BUS1" at (50, 50) touches no harness and is listed for its matching name key alone.
  EXPECT_EQ(bundle.object_ids, (std::vector<std::string>{"obj-Bus1-0", "obj-BUS1-1"}));
  // Two harnesses were followed, but " h1 " and "h1" trim to the same id.
  EXPECT_EQ(bundle.signal_harness_ids, (std::vector<std::string>{"h1"}));
  EXPECT_EQ(bundle.harness_connector_ids, (std::vector<std::string>{"C1"}));
  EXPECT_EQ(bundle.member_names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(bundle.is_bundle_endpoint);
  EXPECT_GT(budget.total_generated_string_bytes_used, 0u);
}

TEST(HarnessBundles, ConnectOnlyWhatTheSheetReallyJoins) {
  struct Case {
    const char* what;
    Sheet sheet;
    std::size_t rows;
  };
  // Every call gives a fresh sheet with a connector at the start of one harness, so a case only
  // has to add what it is about.
  const auto base = [] {
    Sheet sheet;
    sheet.harness({at(0, 0), at(10, 0)}, "h").connector(at(0, 0), "C");
    return sheet;
  };
  std::vector<Case> cases;
  {
    Sheet s = base();
    s.item(AggregateItemKind::Port, "P", at(10, 0));
    cases.push_back({"a port on the harness's end", s, 1});
  }
  {
    Sheet s = base();
    // (5, 0) is no vertex of the harness, so the point map misses it and the geometric pass has to
    // find it.
    s.item(AggregateItemKind::Port, "P", at(5, 0));
    cases.push_back({"a port on the middle of a segment", s, 1});
  }
  {
    Sheet s = base();
    s.item(AggregateItemKind::SheetEntry, "E", at(10, 0));
    cases.push_back({"a sheet entry without a harness type", s, 0});
  }
  {
    Sheet s = base();
    s.item(AggregateItemKind::SheetEntry, "E", at(10, 0), "Bus");
    cases.push_back({"a harness-typed sheet entry", s, 1});
  }
  {
    Sheet s = base();
    s.item(AggregateItemKind::Port, "P", at(10, 0));
    s.source.compile_masks.push_back({-100000, -100000, 1100000, 100000});
    cases.push_back({"a harness inside a compile mask", s, 0});
  }
  {
    Sheet s = base();
    s.item(AggregateItemKind::Port, "P", at(10, 0));
    // The mask's left edge is at 0, where the harness begins. A vertex on the border is not
    // strictly inside, so the harness stays active.
    s.source.compile_masks.push_back({0, -100000, 1100000, 100000});
    cases.push_back({"a harness with a vertex on the mask's border", s, 1});
  }
  {
    Sheet s;
    s.harness({at(0, 0), at(10, 0)}, "h").connector(at(0, 0, 0, 10000), "C");
    s.item(AggregateItemKind::Port, "P", at(10, 0));
    cases.push_back({"a connector just off the harness's end on a sheet without tolerance", s, 0});
    // The case above already holds its own copy of the sheet, so this change affects only the next
    // one.
    s.source.sheet_unit_class = 1;
    cases.push_back({"the same connector on a sheet with tolerance", s, 1});
  }
  {
    Sheet s;
    // Connector, harness and port share one point, yet a single vertex is too few for the harness
    // to be used.
    s.harness({at(0, 0)}, "h").connector(at(0, 0), "C").item(AggregateItemKind::Port, "P", at(0, 0));
    cases.push_back({"a harness of one vertex", s, 0});
  }
  for (const Case& c : cases) {
    AssemblyBudget budget;
    auto bundles = build_harness_bundles(c.sheet.source, budget);
    ASSERT_TRUE(bundles.has_value()) << c.what << ": " << bundles.error().structured();
    EXPECT_EQ(bundles->size(), c.rows) << c.what;
  }
}

// Both ports stand at (20, 0), the far end of the second harness, and the one added later must
// give the row its name.
TEST(HarnessBundles, ALaterProviderOnASharedPointWinsAndTestsAreBounded) {
  Sheet sheet;
  sheet.harness({at(0, 0), at(10, 0)}, "h")
      .harness({at(10, 0), at(20, 0)}, "g")
      .connector(at(0, 0), "C")
      .item(AggregateItemKind::Port, "First", at(20, 0))
      .item(AggregateItemKind::Port, "Second", at(20, 0));
  AssemblyBudget budget;
  auto bundles = build_harness_bundles(sheet.source, budget);
  ASSERT_TRUE(bundles.has_value()) << bundles.error().structured();
  ASSERT_EQ(bundles->size(), 1u);
  EXPECT_EQ((*bundles)[0].name, "Second");

  // Two seed tests and one flood test from each connected harness's unmarked peers: a budget
  // of two stops the flood at its first test.
  AssemblyBudget tight;
  tight.limits.geometric_candidate_tests = 2;
  auto refused = build_harness_bundles(sheet.source, tight);
  ASSERT_FALSE(refused.has_value());
  // The two seed tests use up the limit, and the refused one is counted in the report: 2 + 1 = 3
  // against 2.
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("local_aggregate", "geometric_candidate_tests", 3, 2).structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::public_rows
