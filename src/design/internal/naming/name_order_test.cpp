#include "design/internal/naming/name_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::naming {
namespace {

int sign(std::weak_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

struct OrderCase {
  const char* a;
  const char* b;
  int order;
};

TEST(CompareAlphaNumeric, NaturalOrderWithCaseAsLastTieBreak) {
  for (const OrderCase& c : std::initializer_list<OrderCase>{
           {"", "", 0},
           {"", "0", -1},
           {"a2", "a10", -1},
           {"U2", "U10", -1},
           {"a010", "a10", 1},  // equal values: the longer text is greater
           {"a0", "a", 1},
           {"a0", "a1", -1},
           {"x01y2", "x1y02", 0},
           {"Item", "item", 1},
           {"Item", "items", -1},
           {"A", "a", 1},
           {"ab", "Ab", -1},
           {"Ab", "ac", -1},
           {"aB", "Ab", -1},  // the first case difference decides
           {"9", "a", -1},    // digits before everything else
           {"9", "!", -1},
           {"1", "-", -1},
           {"b_", "ba", -1},  // after lower-casing, by code point
           {"R1", "R01", -1},
           {"R01", "R2", -1},
           {"R12", "R12", 0},
           // Beyond ASCII: UTF-16 units.
           {"\u0661\u0662", "99", 1},  // one run of two digits, compared by unit
           {"\u0660\u0661", "1", 1},   // only DIGIT ZERO is a leading zero
           {"x\u0662", "x\u0661\u0660", -1},
           {"\u00C4", "\u00E4", 1},
           {"x\u00B2", "x2", 1},  // superscript two is no digit
           {"\u00E9", "f", 1},    // letters by code point, not by any collation
           {"\U00010400", "\uFF21", -1},  // surrogates sort below the upper BMP
           {"\U0001D7CE", "1", 1},        // digits beyond the BMP are not digits here
           {"x\u00C41", "x\u00C41", 0},
       }) {
    const auto forward = compare_alpha_numeric(c.a, c.b);
    const auto backward = compare_alpha_numeric(c.b, c.a);
    ASSERT_TRUE(forward.has_value() && backward.has_value());
    EXPECT_EQ(sign(*forward), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(*backward), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(CompareAlphaNumeric, SortsDesignatorsNaturally) {
  std::vector<std::string> names = {"R10", "R2", "R01", "r1", "R1", "C3"};
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return *compare_alpha_numeric(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"C3", "r1", "R1", "R01", "R2", "R10"}));
}

TEST(CompareAlphaNumeric, EncodesSupplementaryCharactersAsSurrogates) {
  EXPECT_EQ(*encode_alpha_numeric_units("a\U00010400"), std::u16string(u"a\xD801\xDC00"));
}

TEST(CompareIgnoreCase, UpperCasedOrderWithoutTieBreak) {
  for (const OrderCase& c : std::initializer_list<OrderCase>{
           {"", "", 0},
           {"a", "", 1},
           {"abc", "ABC", 0},
           {"abc", "abcd", -1},
           {"_", "a", 1},  // upper-casing puts '_' after the letters
           {"\u00DF", "SS", 1},
           {"\u0131", "I", 1},  // dotless i keeps its form
           {"\u017F", "S", 1},
           {"\u01C6", "\u01C4", 0},
           {"caf\u00E9", "CAF\u00C9", 0},
           // An ASCII head decides before a letter beyond ASCII, or leaves it to decide.
           {"b\u00E9", "A\u00C9", 1},
           {"ab", "AB\u00E9", -1},
           {"ab\u00E9", "AB", 1},
           {"a\u00E9x", "A\u00C9y", -1},
           {"\U00010428", "\U00010400", 0},
           {"\U00010400", "\uFF21", -1},
       }) {
    EXPECT_EQ(sign(compare_ignore_case(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(compare_ignore_case(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(CompareNetSortKeyTokens, NumbersByValueThenOthersThenLetters) {
  using Kind = NetSortToken::Kind;
  const auto number = [](const char* digits) { return NetSortToken{Kind::Number, digits, 0}; };
  const auto other = [](char32_t c) { return NetSortToken{Kind::Other, "", c}; };
  const auto letter = [](char32_t c) { return NetSortToken{Kind::Letter, "", c}; };
  struct Case {
    NetSortToken a, b;
    int order;
  };
  for (const Case& c : std::initializer_list<Case>{
           {number("007"), number("7"), 0},
           {number("0"), number("000"), 0},
           {number("10"), number("9"), 1},
           {number("12"), number("21"), -1},
           {number("99999999999999999999"), other(U'-'), -1},
           {other(U'z'), letter(U'a'), -1},
           {other(U'b'), other(U'a'), 1},
           {letter(0xE9), letter(U'z'), 1},
       }) {
    EXPECT_EQ(sign(compare_net_sort_key_tokens(c.a, c.b)), c.order);
    EXPECT_EQ(sign(compare_net_sort_key_tokens(c.b, c.a)), -c.order);
  }
}

}  // namespace
}  // namespace norvex::design::internal::naming
