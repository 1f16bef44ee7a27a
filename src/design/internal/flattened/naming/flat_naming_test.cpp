/*
 * Exercises name_flattened_nets on flat groups small enough that one rule decides each result. The
 * helpers build nets, gather their ids into one group, run the naming pass and hand back the named
 * group, so most tests compare just its name, original name, override and auto-named flag. The
 * last test also calls the pass directly, because it needs link rows, repeated rows or a group
 * that does not match its rows. Failures are compared through their structured form, which covers
 * the kind of error together with its details.
 */
#include "design/internal/flattened/naming/flat_naming.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::name_source;
using testing::physical_net;

// The group lists net ids and holds no rows; the caller passes the matching CompiledNet rows to
// the naming pass separately, which lets a test make the two disagree.
FlatConnectivity single_group(std::vector<std::string> sources, std::vector<std::string> links = {}) {
  FlatConnectivity flat;
  FlatGroup group;
  group.sources = std::move(sources);
  group.links = std::move(links);
  flat.groups.push_back(std::move(group));
  return flat;
}

// Lists the nets as sources in the order given and passes no link rows. The pass writes its result
// into `flat`, so the group is copied out of that local on success, and an error is forwarded
// unchanged.
DesignResult<FlatGroup> name_single_group(const std::vector<CompiledNet>& nets, FlatNamingOptions options = {},
                                   const std::vector<annotation::AnnotationNetNameOverride>& overrides = {},
                                   const project::DesignLimits& limits = {}) {
  std::vector<std::string> sources;
  for (const CompiledNet& net : nets) sources.push_back(net.net_id);
  FlatConnectivity flat = single_group(sources);
  if (auto r = name_flattened_nets(limits, flat, nets, {}, options, overrides); !r) return platform::forward_error(r);
  return flat.groups[0];
}

// The name goes both to the net itself and to its name source, hence the copy first and the move
// second. Only the length of the hierarchy path matters here: depth 3 gives three equal "S" steps.
CompiledNet ranked_net(std::string id, std::string name, std::int64_t rank, std::uint64_t depth = 0) {
  CompiledNet net = physical_net(std::move(id), name);
  net.name_source = name_source(std::move(name), rank);
  net.name_source->name_source_hierarchy_path.assign(depth, "S");
  return net;
}

TEST(FlattenedNaming, NaturalOrderRankAndDepthDecide) {
  // With equal ranks the digits compare as numbers, so 9 comes before 10, although plain text
  // order would put "N10" first.
  EXPECT_EQ(name_single_group({ranked_net("a", "N10", 1), ranked_net("b", "N9", 1)})->name, "N9");
  // Rank is weighed before the text: rank 2 beats rank 1 even though "N9" precedes "N10" in
  // natural order.
  EXPECT_EQ(name_single_group({ranked_net("a", "N9", 1), ranked_net("b", "N10", 2)})->name, "N10");
  // With hierarchical names the shallower source wins whatever its text.
  EXPECT_EQ(name_single_group({ranked_net("a", "A", 1, 3), ranked_net("b", "Z", 1, 1)}, {.name_nets_hierarchically = true})->name, "Z");
  // The same nets without the option: depths 3 and 1 no longer count, and natural order picks "A".
  EXPECT_EQ(name_single_group({ranked_net("a", "A", 1, 3), ranked_net("b", "Z", 1, 1)})->name, "A");
  // Equal in natural order: the larger code unit wins.
  EXPECT_EQ(name_single_group({ranked_net("a", "x01y2", 1), ranked_net("b", "x1y02", 1)})->name, "x1y02");
}

TEST(FlattenedNaming, NetsWithoutNameSourceCompeteOnlyWhenNoneOtherOffers) {
  CompiledNet plain = physical_net("a", "PLAIN");
  CompiledNet blank = ranked_net("b", "   \t", 9);  // a source whose raw name is blank offers nothing
  // The blank source has the higher rank, 9, yet yields no usable name, so the second round opens
  // to the net without a source.
  const auto group = name_single_group({plain, blank}).value();
  EXPECT_EQ(group.name, "PLAIN");
  EXPECT_EQ(group.original_name, "PLAIN");

  // Neither net offers a name in either round, so the fallback fills both the name and the
  // original name, and no override is recorded.
  const auto unnamed = name_single_group({physical_net("a"), physical_net("b")}).value();
  EXPECT_EQ(unnamed.name, "N00000");
  EXPECT_EQ(unnamed.original_name, "N00000");
  EXPECT_FALSE(unnamed.override_name);
}

// The member override keeps the net's own original name, "VCC", as the group's original name,
// whereas an annotation override keeps the name that won the competition, "GND".
TEST(FlattenedNaming, OverrideOfAMemberNetOrTheLastAnnotationOverrideApplies) {
  CompiledNet overridden = ranked_net("a", "VDD", 5);
  overridden.original_name = "VCC";
  overridden.mutable_rare_members().override_name = "VDD";
  const auto member = name_single_group({overridden, ranked_net("b", "X", 1)}).value();
  EXPECT_EQ(member.name, "VDD");
  EXPECT_EQ(member.original_name, "VCC");
  EXPECT_EQ(member.override_name, "VDD");

  // Two entries are spelled "gnd" and "GND"; the later one must win, and the entry for "other"
  // must leave the group alone.
  const std::vector<annotation::AnnotationNetNameOverride> overrides = {
      {"gnd", "GND_A", 1}, {"GND", "GND_B", 2}, {"other", "X", 3}};
  const auto annotated = name_single_group({ranked_net("a", "GND", 1)}, {}, overrides).value();
  EXPECT_EQ(annotated.name, "GND_B");
  EXPECT_EQ(annotated.original_name, "GND");
  EXPECT_EQ(annotated.override_name, "GND_B");
}

TEST(FlattenedNaming, AutoNamedFromTheWinnerOrFromEveryMember) {
  // Here the winner carries a name source marked as pin named, and that alone makes the group
  // auto-named.
  CompiledNet pin_named = ranked_net("a", "Net_R1_1", 1);
  pin_named.name_source->pin_named = true;
  EXPECT_TRUE(name_single_group({pin_named})->auto_named);

  // These nets have no name source, so the flag has to come from the members: both are auto-named
  // and neither has an endpoint.
  CompiledNet first = physical_net("a");
  first.auto_named = true;
  CompiledNet second = physical_net("b");
  second.auto_named = true;
  EXPECT_TRUE(name_single_group({first, second})->auto_named);
  // One port on one member is enough to turn the flag off, although both members are still
  // auto-named.
  second.endpoints = {endpoint("port", "P")};
  EXPECT_FALSE(name_single_group({first, second})->auto_named);
}

TEST(FlattenedNaming, NameLengthIsBoundedAndRowsAreChecked) {
  // The limit is inclusive: four bytes pass under a limit of 4, and five fail with an error that
  // reports 5 against 4.
  project::DesignLimits limits;
  limits.generated_string_bytes = 4;
  EXPECT_EQ(name_single_group({ranked_net("a", "ABCD", 1)}, {}, {}, limits)->name, "ABCD");
  EXPECT_EQ(name_single_group({ranked_net("a", "ABCDE", 1)}, {}, {}, limits).error().structured(),
            limit_exceeded(kNamingPhase, "generated_string_bytes", 5, 4).structured());

  FlatConnectivity flat = single_group({"a"});
  CompiledNet wrong_link = physical_net("L");  // a link row of another scope fails in any mode
  EXPECT_EQ(name_flattened_nets({}, flat, std::vector<CompiledNet>{physical_net("a")},
                                std::vector<CompiledNet>{wrong_link}, {}, {})
                .error()
                .structured(),
            invariant_failed(kNamingPhase, "flattened naming received an invalid net row").structured());
  // The ids must be unique across the rows passed in, even when the group itself names the id
  // once.
  EXPECT_EQ(name_flattened_nets({}, flat, std::vector<CompiledNet>{physical_net("a"), physical_net("a")}, {}, {}, {})
                .error()
                .structured(),
            invariant_failed(kNamingPhase, "flattened naming received duplicate net identities").structured());
  FlatConnectivity missing = single_group({"zz"});
  EXPECT_EQ(name_flattened_nets({}, missing, std::vector<CompiledNet>{physical_net("a")}, {}, {}, {})
                .error()
                .structured(),
            invariant_failed(kNamingPhase, "flattened group references an unknown net").structured());
}

}  // namespace
}  // namespace norvex::design::internal::flattened
