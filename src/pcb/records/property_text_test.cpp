/*
 * Runs the pair iterator over short texts in each trim mode, then checks the key search and the
 * offsets of a split field. Pairs are copied into strings so that whole results can be compared
 * with one expectation.
 */
#include "pcb/records/property_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::pcb {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs all_pairs(std::string_view text, PropertyTrim trim) {
  PropertyPairIter iter(text, trim);
  Pairs out;
  while (auto pair = next_property_pair(iter)) out.emplace_back(pair->first, pair->second);
  return out;
}

TEST(PropertyPairIter, EachModeTrimsAndSkipsAsItSays) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    PropertyTrim trim;
    Pairs expected;
  };
  // A blank key is dropped once its mode trims it, while Raw keeps even an empty one. TrimKey
  // leaves the blanks around the value. The s suffix keeps the embedded NUL in the text, and the
  // vertical tab case shows that this character does not count as white space.
  for (const Case& c : std::initializer_list<Case>{
           {"|=X|", PropertyTrim::Raw, {{"", "X"}}},
           {"|  =X|", PropertyTrim::TrimKey, {}},
           {"| K = 5 |", PropertyTrim::TrimKey, {{"K", " 5 "}}},
           {"| K = 5 |", PropertyTrim::TrimAscii, {{"K", "5"}}},
           {"| K = 5\0 |"s, PropertyTrim::TrimAsciiNul, {{"K", "5"}}},
           {"|\r\nK=a=b\r|x|", PropertyTrim::TrimLineBreaks, {{"K", "a=b"}}},
           {"A=1||noeq|B=2", PropertyTrim::Raw, {{"A", "1"}, {"B", "2"}}},
           {"|\x0bK=1", PropertyTrim::TrimAscii, {{"\x0bK", "1"}}},
       }) {
    EXPECT_EQ(all_pairs(c.text, c.trim), c.expected) << c.text;
  }
}

TEST(PropertyPairIter, FindTakesTheFirstKeyIgnoringAsciiCase) {
  PropertyPairIter iter("|X=1|ROTATION=90|rotation=180", PropertyTrim::Raw);
  EXPECT_EQ(find_property_bytes(iter, " rotation "), "90");
  // A search consumes the iterator, so each one here starts from a new iterator.
  PropertyPairIter again("|X=1|ROTATION=90|rotation=180", PropertyTrim::Raw);
  EXPECT_FALSE(find_property_bytes(again, "ROTATIONS"));
  // A wanted key of blanks trims to nothing and matches the blank key.
  PropertyPairIter blank("|A=1| =2", PropertyTrim::Raw);
  EXPECT_EQ(find_property_bytes(blank, "  "), "2");
}

TEST(LinePropertyField, OffsetsPointAtTheTrimmedValueInsideTheField) {
  const std::string_view field = "\r\nKEY=\rvalue\n\r";
  const auto split = split_line_property_field(field);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->key, "KEY");
  EXPECT_EQ(split->value, "value");
  // The offsets must work on the untrimmed field: here they are 7 and 12.
  EXPECT_EQ(field.substr(split->value_start, split->value_end - split->value_start), "value");
  EXPECT_FALSE(split_line_property_field("\r\n"));
  EXPECT_FALSE(split_line_property_field("novalue"));
  const auto empty_key = split_line_property_field("=v");
  ASSERT_TRUE(empty_key);
  EXPECT_EQ(empty_key->key, "");
}

}  // namespace
}  // namespace norvex::pcb
