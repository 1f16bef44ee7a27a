/*
 * Checks the README line by line under no effective limit, then uses the length of that text to
 * test the byte limit at its edge.
 */
#include "design_review/bundle/review_readme.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace norvex::design_review {
namespace {

// The newlines are dropped, and a final one adds no empty line after it: "a\n\n" gives two lines,
// "a" and an empty one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ReviewReadme, FillsItsSevenValuesInOrder) {
  auto text = write_readme({"Design", 2, 3, 3, 1, 4, 5}, UINT64_MAX);
  ASSERT_TRUE(text.has_value());
  const auto lines = lines_of(*text);
  // Six lines of text, each followed by an empty one: text sits at the even indexes, the long
  // paragraph at 10.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "# Data-first design review");
  EXPECT_EQ(lines[2], "Root: Design");
  EXPECT_EQ(lines[4], "Definitions: 2");
  EXPECT_TRUE(lines[10].starts_with("This bundle writes 3 owned tagged schematic sources, 3 document notes exports, 1 "
                                    "authored PCB routing contexts and 4 paired schematic graphics pages, and records 5 "
                                    "unavailable artifact outcomes. "));
  EXPECT_TRUE(lines[10].ends_with(" Only files referenced by the current manifest are active products."));
  EXPECT_TRUE(text->ends_with(".\n\n"));

  // The limit is inclusive: one byte less than the text is refused, exactly its size is accepted.
  auto refused = write_readme({"Design", 2, 3, 3, 1, 4, 5}, text->size() - 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Review output exceeds max_output_bytes");
  EXPECT_TRUE(write_readme({"Design", 2, 3, 3, 1, 4, 5}, text->size()).has_value());
}

}  // namespace
}  // namespace norvex::design_review
