/*
 * Adds indexes under two keys and checks that repeats collapse within a key while both keys may
 * hold the same index.
 */
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts::rows {
namespace {

TEST(MultipartParts, KeepEachIndexOncePerKey) {
  MultipartPartMap map;
  // The 3 comes twice, so U1 ends with 1 and 3.
  for (std::uint64_t index : {3u, 1u, 3u}) ASSERT_TRUE(add_multipart_part(map, "U1", index, "local_multipart_parts"));
  ASSERT_TRUE(add_multipart_part(map, "U2", 3, "local_multipart_parts"));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("U1").size(), 2u);
  EXPECT_TRUE(map.at("U1").contains(1));
  EXPECT_EQ(map.at("U2").size(), 1u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::rows
