/*
 * Table test of relative_to_staging_root: a path inside the root comes back relative with forward
 * slashes, and one outside gives the kOutsideStagedTree error.
 */
#include "refactor/system/membership.hpp"

#include <gtest/gtest.h>

namespace norvex::refactor::system {
namespace {

// The src2 row begins with the characters of /w/src but differs in its last component, so a plain
// text prefix test would fail here.
TEST(RelativeToStagingRoot, PlacesAPathByWholeComponents) {
  struct Case {
    const char* root;
    const char* path;
    const char* expected;  // nullptr: outside
  } cases[] = {
      {"/w/src", "/w/src/Boards/Power.PrjPcb", "Boards/Power.PrjPcb"},
      {"/w/src", "/w/src", ""},
      {"/w/src", "/w/src2/Power.PrjPcb", nullptr},
      {"/w/src", "/w/Power.PrjPcb", nullptr},
      {"/", "/w/a", "w/a"},
  };
  for (const Case& c : cases) {
    const auto relative = relative_to_staging_root(c.root, c.path);
    if (c.expected == nullptr) {
      ASSERT_FALSE(relative) << c.path;
      EXPECT_EQ(relative.error().message(), kOutsideStagedTree);
    } else {
      ASSERT_TRUE(relative) << c.path;
      EXPECT_EQ(relative->generic_string(), c.expected);
    }
  }
}

}  // namespace
}  // namespace norvex::refactor::system
