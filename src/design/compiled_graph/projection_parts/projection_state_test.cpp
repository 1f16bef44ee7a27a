#include "design/compiled_graph/projection_parts/projection_state.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace norvex::design::compiled_graph::projection_parts {
namespace {

// A page met again hands out the copy it was first given, whether it is the page met last or one
// met before others, and pages apart never share one.
TEST(PageRefs, EachPageHasOneCopyHoweverItsRowsInterleave) {
  PageRefs refs;
  std::map<std::string, SharedText> first_copies;
  for (const char* page : {"P1", "P1", "P2", "P1", "P3", "P2", "", "P2", "P1"}) {
    SCOPED_TRACE(page);
    const std::optional<SharedText> shared = refs.share(page);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, page);
    const auto [first, met_now] = first_copies.try_emplace(page, *shared);
    if (!met_now) EXPECT_TRUE(first->second.shares_copy_with(*shared));
  }
  EXPECT_FALSE(first_copies.at("P1").shares_copy_with(first_copies.at("P2")));
}

}  // namespace
}  // namespace norvex::design::compiled_graph::projection_parts
