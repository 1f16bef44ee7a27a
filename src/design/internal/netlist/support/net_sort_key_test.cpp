/*
 * Fixes the natural order of net names at each level it is built from: lower-casing, keys,
 * pairwise comparison and the sort of a whole list. The pairwise cases check the order in both
 * directions, and the last test uses pairwise comparison as the reference for net_sort_order.
 * Non-ASCII names are written as escapes, so that the exact code points under test are visible.
 */
#include "design/internal/netlist/support/net_sort_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::netlist::support {
namespace {

// Turns an ordering into a number that can be negated, which lets one expected value serve both
// directions of a comparison.
int sign(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

TEST(NetSortKeys, OrderNamesNaturallyAndBreakTiesByBytes) {
  // The order field is the expected sign of a against b. Where keys tie, it follows from the
  // bytes: "N01" precedes "N1" since "0" is below "1", while the Arabic-Indic digits start with
  // byte 0xD9 and so come after the "1" of "N12".
  struct Case { const char* a; const char* b; int order; };
  for (const Case& c : std::initializer_list<Case>{
           {"N2", "N10", -1},
           {"N10", "N10A", -1},
           {"R9", "R10", -1},
           {"R10", "R100", -1},
           {"GND1", "gnd1", -1},  // equal keys: the bytes decide
           {"N01", "N1", -1},
           {"A1", "A_1", -1},  // a digit run before another character
           {"A-B", "AB", -1},  // another character before a letter
           {"A B", "AB", -1},
           {"", "A", -1},
           {"", "", 0},
           {"N\u0661\u0662", "N12", 1},  // Arabic-Indic digits have the key of N12
           {"N9", "N9999999999999999999999999", -1},
           {"V2", "V\u00B2", -1},      // a superscript two is another character, not a number
           {"V\u00B2", "VA", -1},
           {"X\u2460", "X\u2461", -1},  // circled digits too
           {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", -1},  // equal keys
       }) {
    const auto forward = compare_net_sort_keys(c.a, c.b);
    ASSERT_TRUE(forward.has_value()) << c.a;
    EXPECT_EQ(sign(*forward), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, as a sort relies on a consistent order.
    EXPECT_EQ(sign(*compare_net_sort_keys(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(NetSortKeys, KeysFoldCaseLeadingZerosAndDigitScripts) {
  const auto key = [](const char* name) { return net_sort_key(name).value(); };
  EXPECT_EQ(key("GND1"), key("gnd1"));
  EXPECT_EQ(key("N01"), key("N1"));
  // A run of zeros has the value zero whatever its length.
  EXPECT_EQ(key("N000"), key("N0"));
  EXPECT_EQ(key("N\u0661\u0662"), key("N12"));
  EXPECT_EQ(key("\u039F\u0394\u039F\u03A3"), key("\u03BF\u03B4\u03BF\u03C2"));
  EXPECT_NE(key("V\u00B2"), key("V2"));
  // Compares the keys alone, without the fallback to names: 99 is below 100 although "9" is above
  // "1" as a byte.
  EXPECT_LT(key("N99"), key("N100"));
}

// The final sigma needs a cased character before it and none after it, with apostrophes and full
// stops passed over. A lone sigma has nothing before it and keeps the ordinary small form.
TEST(NetSortKeys, LowercaseUsesFullMappingsAndTheFinalSigma) {
  struct Case { const char* in; const char* out; };
  for (const Case& c : std::initializer_list<Case>{
           {"AbC", "abc"},
           {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},              // ends the word
           {"\u03A3\u0391", "\u03C3\u03B1"},                                      // begins one
           {"\u03A3", "\u03C3"},                                                  // alone
           {"\u0391\u03A3'.", "\u03B1\u03C2'."},                                  // case-ignorable after it
           {"\u0391'\u03A3 \u0392", "\u03B1'\u03C2 \u03B2"},                      // and before it
           {"\u0391\u03A3\u0392", "\u03B1\u03C3\u03B2"},                          // inside a word
           {"\u0130", "i\u0307"},                                                 // one becomes two
           {"\uA7CE", "\uA7CE"},                                                  // no mapping in 16.0
       }) {
    EXPECT_EQ(lowercase_for_net_sort(c.in).value(), c.out) << c.in;
  }
}

TEST(NetSortKeys, OrderBuildsEachKeyOnceAndKeepsEqualNamesInPlace) {
  const std::vector<std::string_view> names = {"N10", "n2", "N2", "", "N10", "N1"};
  const auto order = net_sort_order(names);
  ASSERT_TRUE(order.has_value());
  // The empty name (3) comes first, then N1 (5). N2 (2) precedes n2 (1) by its bytes, and the two
  // N10 (0 and 4) stay in input order.
  EXPECT_EQ(*order, (std::vector<std::size_t>{3, 5, 2, 1, 0, 4}));
  EXPECT_TRUE(net_sort_order({}).value().empty());

  // The same order as comparing the names two at a time.
  const std::vector<std::string_view> mixed = {"N10",  "n10", "N2",   "N02",      "A_1", "A1",   "V\u00B2", "V2", "",
                                               "A-B",  "AB",  "A B",  "gnd1",     "GND1", "N\u0661\u0662", "N12",
                                               "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "N10A"};
  std::vector<std::size_t> pairwise(mixed.size());
  for (std::size_t i = 0; i < pairwise.size(); ++i) pairwise[i] = i;
  // Sorts positions rather than names, so the outcome has the same form as the result of
  // net_sort_order.
  std::stable_sort(pairwise.begin(), pairwise.end(), [&](std::size_t x, std::size_t y) {
    return *compare_net_sort_keys(mixed[x], mixed[y]) < 0;
  });
  EXPECT_EQ(net_sort_order(mixed).value(), pairwise);
}

}  // namespace
}  // namespace norvex::design::internal::netlist::support
