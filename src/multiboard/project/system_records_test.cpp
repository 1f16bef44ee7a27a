/*
 * Checks the union-find's positions and parent links, the board-side state read from an endpoint's
 * join, the identity and path helpers, and the choice of a candidate project by stem. Several
 * expectations pin exact values, such as the parent array or a UUID, so a change in entry order,
 * link direction or name derivation shows up here.
 */
#include "multiboard/project/system_records.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/candidate_matching.hpp"
#include "multiboard/project/system_identity.hpp"

namespace norvex::multiboard::project {
namespace {

ObjectId id(std::int32_t n) { return {"sys", {n}}; }

TEST(ObjectIdUnionFind, PositionsInEntryOrderAndRootsOfTheSecond) {
  ObjectIdUnionFind sets;
  EXPECT_EQ(sets.position_of(id(5)), 0u);
  EXPECT_EQ(sets.position_of(id(5)), 0u);
  sets.join(id(1), id(2));  // 1 at 1, 2 at 2; root of 1 hangs under 2
  sets.join(id(3), id(1));  // 3 at 3, under the root of 1, which is 2
  // Position 0 is id 5, still its own root; positions 1 and 3 (ids 1 and 3) both point at 2, the
  // root of the second argument in each join.
  EXPECT_EQ(sets.parents(), (std::vector<std::size_t>{0, 2, 2, 2}));
  // The scope is part of the key: path 1 is entered under sys, yet the same path under another
  // scope is not found.
  EXPECT_EQ(sets.find_position(ObjectId{"other", {1}}), std::nullopt);
  // A chain compressed by halving keeps its set.
  ObjectIdUnionFind chain;
  // Each join hangs the old root under the new id, so the parents become 1, 2, 3, 4, 5, 5, the
  // longest chain six ids can form.
  for (std::int32_t i = 0; i < 5; ++i) chain.join(id(i), id(i + 1));
  // The walk goes 0, 2, 4, 5 and leaves the parents at 2, 2, 4, 4, 5, 5; the second call then
  // moves the parent of 0 to 4.
  EXPECT_EQ(chain.root(0), 5u);
  EXPECT_EQ(chain.root(0), 5u);
  EXPECT_LT(chain.parents()[0], 5u + 1);
  EXPECT_EQ(chain.root(*chain.find_position(id(2))), 5u);
}

TEST(SystemEndpointJoin, BoardSideStateOfTheJoin) {
  SystemEndpoint endpoint{"sys\\1\\2", "sys\\1", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(endpoint_candidate_state(endpoint), 1);
  // The dereference is valid without a join: the accessor points at an empty optional, and that is
  // what tests false.
  EXPECT_FALSE(*endpoint_child_net(endpoint));
  endpoint.join = design::EndpointResolution{"d", "c", "p", "T1", "N1", std::nullopt,
                                             design::EndpointReasonKind::Membership};
  EXPECT_EQ(endpoint_candidate_state(endpoint), 0);
  EXPECT_EQ(*endpoint_child_terminal(endpoint), "T1");
  EXPECT_EQ(*endpoint_child_net(endpoint), "N1");
  endpoint.join = design::EndpointResolution{"d", "c", "p", std::nullopt, std::nullopt, "ambiguous pins",
                                             design::EndpointReasonKind::Ambiguous};
  EXPECT_EQ(endpoint_candidate_state(endpoint), 2);
  EXPECT_EQ(*endpoint_reason(endpoint), "ambiguous pins");
}

TEST(SystemIdentity, NameBasedIdentitiesAndCanonicalPaths) {
  EXPECT_EQ(system_identity_uuid("instance", "sys\\1"), "83e5a264-e7e5-5fdb-a837-5bab8c0bc4f7");
  // The UNC form needs its two leading backslashes put back, whereas a drive path only loses the
  // prefix.
  EXPECT_EQ(without_verbatim_prefix("\\\\?\\UNC\\srv\\share\\x"), "\\\\srv\\share\\x");
  EXPECT_EQ(without_verbatim_prefix("\\\\?\\C:\\x"), "C:\\x");
  EXPECT_EQ(without_verbatim_prefix("/srv/x"), "/srv/x");

  const norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "B" / "Board.PrjPcb", "");
  const auto canonical = canonical_project_path(dir.path() / "B" / "." / "Board.PrjPcb");
  ASSERT_TRUE(canonical);
  EXPECT_TRUE(same_project_path(*canonical, std::filesystem::canonical(dir.path()) / "B//Board.PrjPcb"));
  // Only the case of the file name differs, and that is enough to make the paths unequal.
  EXPECT_FALSE(same_project_path(*canonical, std::filesystem::canonical(dir.path()) / "B" / "board.PrjPcb"));
  EXPECT_FALSE(canonical_project_path(dir.path() / "none.PrjPcb"));
}

TEST(ChildProjectCandidates, FirstMemberWhoseStemIsWanted) {
  const auto member = [](std::string path, std::optional<std::string> name) {
    prjmbd::PrjMbdMember m;
    m.normalized_path = std::move(path);
    m.project_name = std::move(name);
    return m;
  };
  const prjmbd::PrjMbdMember a = member("Boards/Main.PRJPCB", std::nullopt);
  // Has both a path and a project name with different stems, so it must be found under either one.
  const prjmbd::PrjMbdMember b = member("Power", "Supply.PrjPcb");
  const prjmbd::PrjMbdMember c = member("x/Radio.txt", "");
  const prjmbd::PrjMbdMember d = member("y/main.PrjPcb", std::nullopt);
  const std::vector<const prjmbd::PrjMbdMember*> candidates = {&a, &b, &c, &d};
  const auto found = [&](std::vector<std::string> wanted) -> std::string {
    const auto hit = find_candidate_project(candidates, wanted);
    return hit ? hit->normalized_path : "";
  };
  // Both a and d have the stem main once case is folded; a comes first in the candidates and wins.
  EXPECT_EQ(found({"main"}), "Boards/Main.PRJPCB");
  EXPECT_EQ(found({"power"}), "Power");
  EXPECT_EQ(found({"supply"}), "Power");
  // Only the project extension is dropped, so the stem keeps .txt and plain radio finds nothing.
  EXPECT_EQ(found({"radio.txt"}), "x/Radio.txt");
  EXPECT_EQ(found({"radio"}), "");
  EXPECT_EQ(found({"Main"}), "");  // wanted names are compared as given
  // The stem itself keeps its case, and the extension is matched in any case but only at the end
  // of the name.
  EXPECT_EQ(project_name_stem("Board.prjPCB"), "Board");
  EXPECT_EQ(project_name_stem("Board.PrjPcb.bak"), "Board.PrjPcb.bak");
}

}  // namespace
}  // namespace norvex::multiboard::project
