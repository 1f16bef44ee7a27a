/*
 * Checks the closure steps on small hand-built inputs: which ids, modules, pins and items are
 * dropped, the order of the rows that remain, and the names found through a union-find. The id
 * helper gives its objects the same first part, "sys", so a test that needs a foreign object
 * builds its ObjectId directly.
 */
#include "multiboard/netlist/closure_steps.hpp"

#include <gtest/gtest.h>

namespace norvex::multiboard::netlist {
namespace {

ObjectId id(std::int32_t n) { return {"sys", {n}}; }

TEST(NetlistClosureSteps, EndsCoverageAndProjectRefs) {
  EXPECT_EQ(other_end_ids(id(1), id(1), id(1)), std::vector<ObjectId>{});
  EXPECT_EQ(other_end_ids(id(1), std::nullopt, id(2)), std::vector<ObjectId>{id(1)});
  // Not under "sys", so it must count as another object and be kept.
  const ObjectId other{"other", {2}};
  EXPECT_EQ(other_end_ids(id(2), other, id(2)), std::vector<ObjectId>{other});

  mbsdoc::LogicalGraph graph;
  project::ModuleResolution unresolved;
  project::ModuleResolution resolved;
  resolved.module_id = id(7);
  prjmbd::PrjMbdMember member;
  member.normalized_path = "Main/Main.PrjPcb";
  resolved.resolved = member;
  const std::vector<project::ModuleResolution> resolutions = {unresolved, resolved};
  const auto refs = child_project_refs(resolutions);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].module_id, id(7));
  EXPECT_EQ(refs[0].member_path, "Main/Main.PrjPcb");
  EXPECT_FALSE(refs[0].disk_path);
  // Ids that name no component are passed over.
  EXPECT_TRUE(component_pin_coverage(graph, std::vector<ObjectId>{id(1)}, {}).empty());
}

TEST(NetlistClosureSteps, ClosureNamesSurviveTheirOwnPathHalving) {
  project::ObjectIdUnionFind sets;
  // Five joins chain ids 1 to 6 into one set; id 9 then enters alone.
  for (std::int32_t i = 1; i < 6; ++i) sets.join(id(i), id(i + 1));
  sets.position_of(id(9));
  std::vector<project::NetGraphPin> pins(4);
  pins[0].pin_id = id(1);
  pins[1].pin_id = id(4);
  pins[2].pin_id = id(9);   // a set without a name
  pins[3].pin_id = id(20);  // outside the union-find
  const std::unordered_map<std::size_t, std::string> names = {{sets.root(0), "N"}};
  const auto first = endpoint_closure_names(pins, sets, names);
  // The repeat must match the first call: looking up a root may rewrite parents inside the
  // union-find, but not which root a pin ends at.
  const auto second = endpoint_closure_names(pins, sets, names);
  const std::vector<std::pair<std::string, std::string>> expected = {{"sys\\1", "N"}, {"sys\\4", "N"}};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST(NetlistClosureSteps, ChildNetIdentifiersByExactKind) {
  const std::vector<ChildNetItem> items = {
      {"net_label", "SDA", "k1", "doc"}, {"Net_Label", "X", "k1", ""}, {"power_port", "GND", "k2", "d"}, {"port", "P", "k3", ""}};
  // Kinds compare by exact case, so "Net_Label" is dropped and three of four rows remain; k2 has
  // no name here and yields an empty looked_up.
  const auto rows = child_net_identifier_rows(items, {{"k1", "named"}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, 0);
  EXPECT_EQ(rows[0].looked_up, "named");
  EXPECT_EQ(rows[1].kind, 2);
  EXPECT_EQ(rows[1].looked_up, "");
  EXPECT_EQ(rows[2].kind, 1);
}

}  // namespace
}  // namespace norvex::multiboard::netlist
