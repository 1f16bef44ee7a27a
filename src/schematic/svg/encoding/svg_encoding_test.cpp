/*
 * Pins the exact output and the exact refusals of the number formatter and of the text helpers
 * that the SVG writers share. Number cases pass through `compact`, which turns a refusal into a
 * text so that both fit one table, and a sweep then compares the formatter with the standard
 * library's fixed notation. The remaining tests call the escaping, limited-append, colour, matrix,
 * point and background helpers directly. Errors are compared by their structured text, which shows
 * the command index handed in. Byte limits are tested on both sides of the exact length, so a
 * change of one byte in an output shows up here.
 */
#include "schematic/svg/encoding/svg_encoding.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace norvex::schematic::svg {
namespace {

std::string compact(double x) {
  auto text = format_svg_number(x);
  return text ? std::string(text->view()) : "<none>";
}

TEST(SvgNumber, CompactTextSnapsRoundsAndFallsBack) {
  struct Case {
    double in;
    const char* out;
  };
  // The rows walk through the branches of the formatter. 2.0004 is 0.0004 from 2 and snaps, while
  // 1.0011 is 0.0011 from 1 and keeps its decimals; 0.9995 stays because snapping starts at 1.
  // 0.03125 is 312.5 units of 0.0001 and goes to the even 312, 0.09375 is 937.5 and goes to 938.
  // 0.00004 is under the four-decimal range and gets its shortest text.
  for (const Case& c : std::initializer_list<Case>{
           {0.0, "0"},
           {-0.0, "0"},
           {7, "7"},
           {-3, "-3"},
           {999999999, "999999999"},
           {-123456789, "-123456789"},
           {-1.4995, "-1.5"},
           {-4096.00004, "-4096"},
           {1073741823.25, "1073741823.25"},
           {1.5, "1.5"},
           {-2.50001, "-2.5"},
           {2.0004, "2"},
           {99.9996, "100"},
           {1.4995, "1.5"},
           {1.0011, "1.0011"},
           {12.34567, "12.3457"},
           {0.9995, "0.9995"},
           {0.99996, "1"},
           {2.0 / 3.0, "0.6667"},
           {0.03125, "0.0312"},
           {0.09375, "0.0938"},
           {0.00005, "0.0001"},
           {-0.00005, "-0.0001"},
           {0.00004, "0.00004"},
           {0.000001, "0.000001"},
           {1.5e-7, "1.5e-7"},
           {1000000000, "1000000000"},
           {999999999.9996, "1000000000"},
           {1234567890.5, "1234567890.5"},
           {1e20, "100000000000000000000"},
           {2.5e21, "2.5e+21"},
           {std::nan(""), "<none>"},
           {std::numeric_limits<double>::infinity(), "<none>"},
           {-std::numeric_limits<double>::infinity(), "<none>"},
       }) {
    EXPECT_EQ(compact(c.in), c.out) << c.in;
  }
}

// Between the whole values and the shortest texts, a number has the library's fixed text with
// four decimals (the exact binary value rounded, ties to even) without its trailing zeros, over
// the whole range and at the ties of every magnitude.
TEST(SvgNumber, FourDecimalsAgreeWithTheLibrarysFixedText) {
  // Zeros are stripped before the point, so "12.3000" ends as "12.3" and "10.0000" ends as "10",
  // its own zero protected by the point that stops the first loop.
  const auto library = [](double x) {
    char buffer[64];
    std::size_t size = static_cast<std::size_t>(
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 4).ptr - buffer);
    while (size > 0 && buffer[size - 1] == '0') --size;
    while (size > 0 && buffer[size - 1] == '.') --size;
    return std::string(buffer, size);
  };
  std::vector<double> values;
  // The fixed seed repeats the same engine sequence on each run, so a value that fails can be
  // reproduced.
  std::mt19937_64 random(20270102);
  for (int i = 0; i < 20000; ++i) {
    // Drawing the exponent evenly gives small and large magnitudes equal weight. 10 to the power
    // -4.3 is about 0.0000501, just above the 0.00005 where four decimals begin.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4.3, 9.0)(random));
    values.push_back(i % 2 == 0 ? magnitude : -magnitude);
  }
  // An odd multiple of 1/32 lies exactly between two four-decimal texts, as 5/32 = 0.15625 does,
  // so these values test ties to even. The doubled units fit four decimals exactly, and the whole
  // ones are skipped below.
  for (double unit = 1.0 / 32; unit < 1e8; unit *= 2) {
    for (double k : {1.0, 3.0, 5.0, 7.0, 1001.0}) values.push_back(k * unit);
  }
  for (double x : {0.00005, 0.000051, 0.99995, 12.00005, 123456789.00005, 999999999.99994}) {
    values.push_back(x);
    values.push_back(-x);
  }
  for (const double x : values) {
    // Within a thousandth of a half unit the text is snapped, which the library does not do.
    if (std::fabs(x) >= 1 && std::fabs(x - std::nearbyint(2 * x) / 2) <= 0.001) continue;
    // These values take the formatter's other branches: shortest text below 0.00005 and from
    // 1000000000 up, and the whole-number path.
    if (std::fabs(x) < 0.00005 || std::fabs(x) >= 1000000000.0 || std::trunc(x) == x) continue;
    EXPECT_EQ(compact(x), library(x)) << x;
  }
}

TEST(SvgNumber, ShortestTextOfOpacities) {
  // Opacities keep their full round-trip digits: 128/255 would be 0.502 in the compact text, and
  // the alpha byte is meant to survive here. Negative zero loses its sign.
  for (const auto& [in, out] : std::initializer_list<std::pair<double, const char*>>{
           {128.0 / 255.0, "0.5019607843137255"}, {0.5, "0.5"}, {1, "1"}, {0, "0"}, {-0.0, "0"}}) {
    EXPECT_EQ(shortest_number_text(in)->view(), out);
  }
  EXPECT_FALSE(shortest_number_text(std::nan("")).has_value());
}

TEST(SvgEncoding, EscapingChecksEveryCharacterFirst) {
  EXPECT_EQ(*escape_xml_text("a<b & 'c' \"d\"", 0, 1000), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;");
  EXPECT_EQ(*escape_xml_text("a\tb\r\nc", 0, 1000), "a\tb\r\nc");
  // EF BF BE and EF BF BF encode U+FFFE and U+FFFF, the two code points directly above the
  // accepted U+FFFD.
  for (std::string_view bad : {std::string_view("x\x01y", 3), std::string_view("\xEF\xBF\xBE"),
                               std::string_view("\xEF\xBF\xBF"), std::string_view("\x0B")}) {
    const auto refused = escape_xml_text(bad, 9, 1);  // reported before the limit is looked at
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().structured(), "XmlCharacter(9)");
  }
  EXPECT_TRUE(escape_xml_text("\xEF\xBF\xBD", 0, 10).has_value());  // U+FFFD passes
  // The limit holds for the escaped text: "&amp;" is five bytes.
  EXPECT_EQ(*escape_xml_text("a&", 0, 6), "a&amp;");
  EXPECT_EQ(escape_xml_text("a&", 0, 5).error().structured(), "AllocationLimit");
}

// The view is the text itself when nothing needs escaping, and fails as the escaped copy does.
TEST(SvgEncoding, TextViewsEscapeOnlyWhenNeeded) {
  struct Case {
    std::string_view text;
    std::uint64_t limit;
    const char* result;  // the text, or the error
    // Whether the view points into `escaped` instead of the input; not read for rows that fail.
    bool copied;
  };
  // In the last two rows the bad character wins over a limit of 0 and over an earlier character
  // that needs escaping, because the whole text is checked before anything is written.
  for (const Case& c : std::initializer_list<Case>{
           {"plain", 5, "plain", false},
           {"plain", 4, "AllocationLimit", false},
           {"", 0, "", false},
           {"a&", 6, "a&amp;", true},
           {"a&", 5, "AllocationLimit", false},
           {"a\x01", 0, "XmlCharacter(7)", false},
           {"<\x01", 100, "XmlCharacter(7)", false},
       }) {
    // Declared before the view and kept for the whole round, since an escaped view points into
    // this string.
    std::string escaped;
    const auto view = xml_text_view(c.text, 7, c.limit, escaped);
    const auto copy = escape_xml_text(c.text, 7, c.limit);
    ASSERT_EQ(view.has_value(), copy.has_value()) << c.text;
    if (!view) {
      EXPECT_EQ(view.error().structured(), c.result) << c.text;
      EXPECT_EQ(copy.error().structured(), c.result) << c.text;
      continue;
    }
    EXPECT_EQ(*view, c.result);
    EXPECT_EQ(*copy, c.result);
    // Comparing addresses, not contents, is what proves that a text with nothing to escape was not
    // copied.
    EXPECT_EQ(view->data() == c.text.data(), !c.copied) << c.text;
  }
}

TEST(SvgEncoding, LimitedTextsGrowAllOrNothing) {
  std::string text = "abc";
  EXPECT_TRUE(push_limited(text, "de", 5));
  EXPECT_FALSE(push_limited(text, "f", 5));
  EXPECT_EQ(text, "abcde");
  // "f" alone would fit in 7 bytes, but both pieces need 8, so neither may be appended.
  EXPECT_FALSE(push_pieces(text, 7, {"f", "gh"}));
  EXPECT_EQ(text, "abcde");
  EXPECT_TRUE(push_pieces(text, 8, {"f", "gh"}));
  EXPECT_EQ(text, "abcdefgh");
  EXPECT_LE(text.capacity(), 15u);  // a small string's own buffer, never more than needed
}

// A piece of each length from none to past two words, between others, arrives whole and in place.
TEST(SvgEncoding, PiecesOfEveryLengthArriveWhole) {
  const std::string source = "0123456789abcdefghijklmnopqrstuv";
  for (std::size_t n = 0; n <= 20; ++n) {
    // The piece starts inside a longer text, so bytes copied past its end would show up as further
    // digits or letters in the result.
    const std::string_view piece(source.data() + 3, n);
    std::string text = "<";
    ASSERT_TRUE(push_pieces(text, 1000, {piece, "=", piece, "/"}));
    EXPECT_EQ(text, "<" + std::string(piece) + "=" + std::string(piece) + "/") << n;
  }
}

TEST(SvgEncoding, ColoursMatricesPointsAndBackground) {
  const auto colour = split_svg_colour("#FF000080", 0);
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(colour->rgb, "#FF0000");
  EXPECT_EQ(colour->opacity, 128.0 / 255.0);
  // Six digits are refused here although the background below accepts them: this colour form needs
  // its alpha digits.
  EXPECT_EQ(split_svg_colour("#ff0000", 4).error().structured(), "InvalidColor(4)");
  EXPECT_EQ(split_svg_colour("#ff00g0ff", 4).error().structured(), "InvalidColor(4)");

  EXPECT_EQ(*prefix_transform(kSvgIdentity, "scale(1 -1)", 0), "scale(1 -1)");
  EXPECT_EQ(*prefix_transform({1, 0, 0, -1, 0, 5}, "scale(1 -1)", 0), "matrix(1 0 0 -1 0 5) scale(1 -1)");
  EXPECT_TRUE(is_non_identity({std::nan(""), 0, 0, 1, 0, 0}));
  EXPECT_EQ(svg_matrix_text({1, 0, std::nan(""), 1, 0, 0}, 3).error().structured(), "DerivedValue(3)");

  // The list alone is held to the limit, whatever the text before it.
  std::string points = "<polygon points=\"";
  // "1,2 3,4" is exactly seven bytes, so 7 passes and 6 fails.
  ASSERT_TRUE(push_svg_point_list(points, {{1, 2}, {3, 4}}, 0, 7).has_value());
  EXPECT_EQ(points, "<polygon points=\"1,2 3,4");
  points = "<polygon points=\"";
  EXPECT_EQ(push_svg_point_list(points, {{1, 2}, {3, 4}}, 0, 6).error().structured(), "AllocationLimit");
  EXPECT_EQ(paint_points({{1, 2}}, 2, 6).error().structured(), "InvalidPoint(6)");
  EXPECT_EQ(paint_points({{1, 2}, {3}}, 2, 6).error().structured(), "InvalidPoint(6)");

  // The background's digits come out in lower case, and its opacity is written even when it is 1.
  EXPECT_EQ(*svg_background_rect(std::string("#E3E3E3"), {0, 0, 100, 50}),
            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#e3e3e3\" fill-opacity=\"1\"/>");
  EXPECT_EQ(svg_background_rect(std::string("#e3e3e"), {0, 0, 1, 1}).error().structured(), "InvalidBackground");
  EXPECT_EQ(*svg_background_rect(std::nullopt, {0, 0, 1, 1}), "");
}

}  // namespace
}  // namespace norvex::schematic::svg
