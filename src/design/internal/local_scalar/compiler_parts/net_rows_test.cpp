/*
 * Most tests here build a small sheet in memory, compile it with `compile_local_scalar_nets` and
 * check the names of the ordered nets, the port segment indices or the structured error text. The
 * grouping and wire order tests call their helpers directly instead. Within a test, one sheet is
 * often compiled several times while options change or sources are added to it, so later
 * expectations depend on the earlier steps.
 */
#include "design/internal/local_scalar/compiler_parts/net_rows.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/sources_test_support.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using testing::at;
using testing::SheetBuilder;

// The result must hold a value, as it is read without a test. Names keep the order of
// `ordered_local_nets`, so the comparisons below check order as well as content.
std::vector<std::string> names(const DesignResult<LocalScalarResult>& result) {
  std::vector<std::string> out;
  for (const LocalNet& net : result->grouping.ordered_local_nets) out.push_back(net.name);
  return out;
}

// Items grouped by root: the roots in order, each once, and each group's items in the order given.
TEST(RootGroups, GroupItemsByRootKeepingTheirOrder) {
  // The pairs of root 5 are kept apart on purpose of grouping: joining them must bring 1, 3 and 5
  // together without changing their order, which a sort that is not stable could do.
  std::vector<std::pair<ConnectivityPoint, std::uint64_t>> pairs{{at(5, 0), 1}, {at(1, 0), 2}, {at(5, 0), 3},
                                                                 {at(1, 0), 4}, {at(5, 0), 5}, {at(3, 0), 6}};
  auto groups = RootGroups<std::uint64_t>::from_pairs(std::move(pairs), kLocalScalarPhase, "test_groups");
  ASSERT_TRUE(groups.has_value()) << groups.error().structured();
  const std::vector<std::pair<ConnectivityPoint, std::vector<std::uint64_t>>> seen(groups->begin(), groups->end());
  EXPECT_EQ(seen, (std::vector<std::pair<ConnectivityPoint, std::vector<std::uint64_t>>>{
                      {at(1, 0), {2, 4}}, {at(3, 0), {6}}, {at(5, 0), {1, 3, 5}}}));
  ASSERT_NE(groups->find(at(5, 0)), groups->end());
  EXPECT_EQ(groups->find(at(5, 0))->second, (std::vector<std::uint64_t>{1, 3, 5}));
  // Root 2 would fall between groups 1 and 3, so the binary search stops at group 3 and only the
  // equality test after it turns that into "not found".
  EXPECT_EQ(groups->find(at(2, 0)), groups->end());
}

// The wire joins both ports into one net without a pin, so whether it gets a row depends on the
// options alone.
TEST(LocalNetRows, PinlessPortNetsInAHierarchy) {
  SheetBuilder sheet;
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.item(NamedItemKind::Port, "B", at(0, 0), "PB");
  sheet.item(NamedItemKind::Port, "A", at(100, 0), "PA");
  sheet.item(NamedItemKind::SheetEntry, "", at(500, 500), "SE");  // a blank name is no item
  EXPECT_TRUE(names(compile_local_scalar_nets(sheet.sources, {}, {})).empty());
  LocalScalarOptions hierarchical;
  hierarchical.hierarchical_mode = true;
  // The natural first of the ports' names.
  EXPECT_EQ(names(compile_local_scalar_nets(sheet.sources, hierarchical, {})), (std::vector<std::string>{"A"}));

  LocalScalarOptions listed;
  listed.interface_port_names = true;
  // The record lists only "PB", given with port "B", yet the net is still called "A": a match
  // keeps the net but does not choose its name.
  const InterfaceRecord interface { "PB" };
  auto kept = compile_local_scalar_nets(sheet.sources, listed, {}, &interface);
  ASSERT_TRUE(kept);
  EXPECT_EQ(names(kept), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(kept->interface_names_used);
  // Neither port matches this record, so the net loses its row and the flag stays false.
  const InterfaceRecord other{"ELSEWHERE"};
  auto dropped = compile_local_scalar_nets(sheet.sources, listed, {}, &other);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(names(dropped).empty());
  EXPECT_FALSE(dropped->interface_names_used);
}

// No wire links the two pins; the port's segment alone makes them one net.
TEST(LocalNetRows, PortSegmentsJoinUnlessTheirPortIsMasked) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  sheet.pin(u1, "1", at(0, 0));
  sheet.pin(u1, "2", at(100, 0));
  // Taken before the port is added, so that it equals the index the port is about to get; the
  // segment names its owner by it.
  const std::uint64_t port = sheet.sources.named_items.size();
  sheet.item(NamedItemKind::Port, "P", at(0, 0), "PORT").points = {at(0, 0), at(100, 0)};
  sheet.sources.port_segments.push_back({{at(0, 0), at(100, 0)}, port});
  auto joined = compile_local_scalar_nets(sheet.sources, {}, {});
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->grouping.ordered_local_nets.size(), 1u);
  EXPECT_EQ(joined->grouping.port_segment_net_indices.size(), 1u);

  // The rectangle starts one composed unit below zero, so the segment's end at the origin lies
  // inside it and not on its edge.
  sheet.sources.compile_masks.push_back({-1, -1, netlist::composed_x(at(200, 0)), netlist::composed_y(at(0, 200))});
  auto masked = compile_local_scalar_nets(sheet.sources, {}, {});
  ASSERT_TRUE(masked);
  EXPECT_TRUE(masked->grouping.port_segment_net_indices.empty());

  // Index 99 lies past the sheet's named items. The compile must fail on it and not skip the
  // segment, even with the mask still in place.
  sheet.sources.port_segments.push_back({{at(0, 0), at(1, 0)}, 99});
  EXPECT_EQ(compile_local_scalar_nets(sheet.sources, {}, {}).error().structured(),
            "Invariant { phase: \"local_scalar\", reason: \"inferred Port segment has no owning named item\" }");
}

TEST(LocalNetRows, TheMaskBudgetIsTestedOnceBeforeAnyMask) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  sheet.pin(u1, "1", at(0, 0));
  sheet.item(NamedItemKind::NetLabel, "A", at(0, 0), "L");
  // The two masks are equal and still count as two, which gives the factor 2 in the sum below.
  sheet.sources.compile_masks.assign(2, CompileMaskRect{0, 0, 1, 1});
  project::DesignLimits limits;
  // (1 pin + 1) × 2 for the component, 1 × 2 for the pins, 1 × 2 for the label.
  limits.geometric_candidate_tests = 7;
  // The sum is 4 + 2 + 2 = 8, one more than the limit, and the error reports that sum.
  EXPECT_EQ(compile_local_scalar_nets(sheet.sources, {}, limits).error().structured(),
            "LimitExceeded { phase: \"local_scalar\", resource: \"geometric_candidate_tests\", actual: 8, limit: 7, "
            "source_identity: None }");
}

TEST(WireIdOrder, BySmallestSegmentThenBytes) {
  WireSortKeys keys;
  keys.emplace("W1", WireSortKey{0, 0, 5, 0, 10, 0, 5, 0});
  keys.emplace("W10", WireSortKey{0, 0, 5, 0, 10, 0, 5, 0});
  keys.emplace("W2", WireSortKey{0, 0, 5, 0, 10, 0, 5, 0});
  keys.emplace("LATE", WireSortKey{1, 0, 0, 0, 2, 0, 0, 0});
  // The input is the exact reverse of the expected order, so no pair can come out right merely by
  // staying where it was. The three equal keys fall back to bytes, which puts "W10" before "W2";
  // an id without a key goes last.
  std::vector<std::string> ids{"NOKEY", "LATE", "W2", "W10", "W1"};
  std::stable_sort(ids.begin(), ids.end(),
                   [&](const std::string& a, const std::string& b) { return wire_id_less(keys, a, b); });
  EXPECT_EQ(ids, (std::vector<std::string>{"W1", "W10", "W2", "LATE", "NOKEY"}));
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
