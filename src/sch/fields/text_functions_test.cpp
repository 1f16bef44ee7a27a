#include "sch/fields/text_functions.hpp"

#include <gtest/gtest.h>

#include "core/unicode_text.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "sch/fields/marker_codes.hpp"

namespace norvex::sch {
namespace {

using namespace std::string_literals;

TEST(DecimalText, FormatsWithThousandsAndHalfEven) {
  struct Case {
    double in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{1234567.891, "1,234,567.891"},
                                                   {999.9995, "1,000.000"},
                                                   {-0.0, "-0.000"},
                                                   {0.0, "0.000"},
                                                   {2.5, "2.500"},
                                                   {320, "320.000"},
                                                   {1000, "1,000.000"},
                                                   {-1234.5, "-1,234.500"},
                                                   {12.25, "12.250"},
                                                   {0.0625, "0.062"},  // an exact tie goes to even
                                                   {std::numeric_limits<double>::infinity(), "Infinity"},
                                                   {-std::numeric_limits<double>::infinity(), "-Infinity"},
                                                   {std::nan(""), "NaN"}}) {
    EXPECT_EQ(format_decimal_text(c.in), c.out) << c.in;
  }
  const std::string largest = format_decimal_text(std::numeric_limits<double>::max());
  EXPECT_EQ(largest.find('e'), std::string::npos);
  EXPECT_EQ(largest.size(), 309u + 102u + 4u);  // 309 digits, 102 commas, ".000"
  EXPECT_EQ(parse_decimal_text(format_decimal_text(1000), false), std::nullopt);
}

TEST(DecimalText, ParsesNumbersAndWords) {
  struct Case {
    std::string text;
    bool exponent;
    std::optional<double> value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"12", false, 12.0},        {"-0.5", false, -0.5},    {"12\0\0"s, false, 12.0}, {" 12", false, std::nullopt},
      {"12 ", false, std::nullopt}, {"1e3", false, std::nullopt}, {"1e3", true, 1000.0}, {"1e", true, std::nullopt},
      {"1e+", true, std::nullopt}, {"5.", false, 5.0},       {".5", false, 0.5},      {".", false, std::nullopt},
      {"+", false, std::nullopt}, {"", false, std::nullopt}, {"INFINITY", false, inf}, {" +Infinity ", false, inf},
      {"-infinity", false, -inf}, {"inf", false, std::nullopt}, {"1e999", true, inf},  {"-1e999", true, -inf},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal_text(c.text, c.exponent), c.value) << ::testing::PrintToString(c.text);
  for (const char* nan : {"-NaN", "nan", "+nAn"}) EXPECT_TRUE(std::isnan(parse_decimal_text(nan, false).value())) << nan;
}

TEST(StorageName, ReplacesForbiddenCharactersAndCutsLongNames) {
  const std::string n31(31, 'a');
  const std::string n32(32, 'b');
  EXPECT_EQ(sanitize_storage_name(n31), n31);
  EXPECT_EQ(sanitize_storage_name(n32), std::string(30, 'b'));
  EXPECT_EQ(sanitize_storage_name("a/b"), "a_b");
  EXPECT_EQ(sanitize_storage_name("\\/:*?\"<>|!x"), "__________x");
  // UTF-16 units are counted, as the compound file limits names: a character beyond the BMP
  // counts twice and is never split, so the name always fits a storage.
  const std::string face = "\xF0\x9F\x98\x80";
  std::string wide;
  for (int i = 0; i < 16; ++i) wide += face;
  EXPECT_EQ(sanitize_storage_name(wide), wide.substr(0, 15 * face.size()));
  EXPECT_EQ(sanitize_storage_name("a" + wide), "a" + wide.substr(0, 14 * face.size()));
  EXPECT_EQ(sanitize_storage_name("a" + wide.substr(0, 15 * face.size())), "a" + wide.substr(0, 15 * face.size()));
  EXPECT_EQ(core::utf16_length(sanitize_storage_name(std::string(40, 'x') + face)), 30u);
}

TEST(PipeText, CopyRestoresBars) {
  EXPECT_EQ(unescape_pipe_characters_copy("\xC2\x8E\xC2\x8E\xC2\x8E"), "\xC2\x8E|");
  EXPECT_EQ(unescape_pipe_characters_copy("ab\xC2\x8E"), "ab|");
  EXPECT_EQ(unescape_pipe_characters_copy("abc"), "abc");
}

TEST(MarkerCodes, PairsAndMentions) {
  const auto& pairs = marker_pairs();
  ASSERT_EQ(pairs.size(), 153u);
  EXPECT_EQ(pairs.front(), "PNI_PNI");
  EXPECT_EQ(pairs[1], "PNI_PNB");
  EXPECT_EQ(pairs.back(), "UNC_UNC");
  using V = std::vector<std::string>;
  EXPECT_EQ(marker_pairs_in_text("pto_pni"), V{"PNI_PTO"});
  EXPECT_EQ(marker_pairs_in_text("PNI_PNI_PNB"), (V{"PNI_PNI", "PNI_PNB"}));
  EXPECT_EQ(marker_pairs_in_text("PNI_PTO,pto_pni"), V{"PNI_PTO"});
  EXPECT_EQ(marker_pairs_in_text(""), V{});
}

}  // namespace
}  // namespace norvex::sch
