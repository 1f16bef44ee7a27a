#include "text/text_metrics/text_extent.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace norvex::text::text_metrics {
namespace {

using ttf_metrics::CharacterMap;
using ttf_metrics::FaceMetrics;

// Glyph g has advance 100 * g; 'A' is glyph 1, 'B' 2, and so on; '-' is glyph 9, ' ' glyph 10.
FaceMetrics face() {
  FaceMetrics m;
  m.units_per_em = 1000;
  m.ascender = 800;
  m.descender = 200;
  m.line_height = 1200;
  for (int g = 0; g < 12; ++g) m.advance_widths.push_back(static_cast<std::uint16_t>(100 * g));
  m.character_map = CharacterMap({{'A', 'H', 1}, {'-', '-', 9}, {' ', ' ', 10}, {0x1F600, 0x1F600, 11}});
  m.kerning_pairs.add(1, 2, -80);
  return m;
}

TEST(MeasureTextExtent, WidthsAndHeights) {
  const FaceMetrics f = face();
  struct Case { std::u16string text; double width; double height; };
  for (const Case& c : std::initializer_list<Case>{
           {u"", 0, 0},
           {u"AB", 300, 10},                   // kerning only with a break
           {u"AB\r", 300 - 80, 12},
           {u"A\tB", 300 + 1, 12},             // one font unit for the TAB; segments kerned apart
           {u"ABC   ", 600, 10},
           {u"ABC\u00A0", 600, 10},
           {u"ABC\u001F", 600, 10},
           {u"A\n", 100, 12},
           {u"A\n\nB", 200, 36},
           {u"\n", 0, 12},
           {u"\u2010", 900, 10},               // measured as '-'
           {u"\u2011", 0, 10},
           {u"\U0001F600", 1100, 10},
           {u"\xD83D\tA", 0 + 100 + 1, 12},     // a high surrogate, a TAB, then no low surrogate
           {u"\xDE00", 0, 10},                 // a lone low surrogate is glyph 0
           {u"A B", 1300, 10},
       }) {
    const TextExtent e = measure_text_extent(c.text, 10, f);
    EXPECT_DOUBLE_EQ(e.width, c.width / 100) << std::string(c.text.begin(), c.text.end());
    EXPECT_DOUBLE_EQ(e.height, c.height) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(MeasureTextExtent, DegenerateFaces) {
  FaceMetrics f = face();
  f.advance_widths = {100, 200};
  EXPECT_DOUBLE_EQ(measure_text_extent(u"H", 10, f).width, 2);  // beyond the list: the last advance
  f.advance_widths.clear();
  EXPECT_DOUBLE_EQ(measure_text_extent(u"ABC", 10, f).width, 0);
  FaceMetrics zero = face();
  zero.units_per_em = 0;
  const TextExtent broken = measure_text_extent(u"A", 10, zero);
  EXPECT_FALSE(std::isfinite(broken.height));
  FaceMetrics kerned = face();
  kerned.kerning_pairs.add(1, 2, -5000);
  EXPECT_DOUBLE_EQ(measure_text_extent(u"AB\r", 10, kerned).width, 0);  // never below 0
}

// Every prefix measured in one pass must equal measuring that prefix alone, to the bit, on texts
// that mix kerned pairs, surrogates (paired, split by a TAB, lone), trailing spaces and every
// kind of break; one face without kerning and one whose cell is empty.
TEST(MeasurePrefixExtents, EqualsMeasuringEachPrefix) {
  FaceMetrics kerned = face();
  kerned.character_map = CharacterMap({{'A', 'H', 1}, {'-', '-', 9}, {' ', ' ', 10}, {0x1F600, 0x1F600, 11},
                                       {0xFFFD, 0xFFFD, 8}});
  kerned.kerning_pairs.add(11, 1, 30);
  kerned.kerning_pairs.add(8, 1, 7);
  kerned.kerning_pairs.add(1, 8, -3);
  kerned.kerning_pairs.add(1, 11, -11);
  FaceMetrics plain = face();
  plain.kerning_pairs = {};
  FaceMetrics empty_cell = face();
  empty_cell.ascender = 0;
  empty_cell.descender = 0;
  const std::u16string alphabet = u"AB \t\r\n\xD83D\xDE00\u2010\u00A0-";
  std::mt19937 random(66);
  std::vector<std::u16string> texts = {u"\xD83D\xDE00" u"A", u"A\xD83D\tB\xDE00", u"\n", u"AB\n\nAB  \t", u"A B  "};
  for (int i = 0; i < 400; ++i) {
    std::u16string text;
    const std::size_t length = random() % 24;
    for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  for (const FaceMetrics* f : {&kerned, &plain, &empty_cell}) {
    for (const double dots_per_em : {0.0, 13.7}) {
      for (const std::u16string& text : texts) {
        const std::vector<TextExtent> prefixes = measure_prefix_extents(text, 7.25, *f, dots_per_em);
        ASSERT_EQ(prefixes.size(), text.size());
        for (std::size_t k = 0; k < text.size(); ++k) {
          const TextExtent whole =
              measure_text_extent(std::u16string_view(text).substr(0, k + 1), 7.25, *f, dots_per_em);
          const auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
          ASSERT_TRUE(same(prefixes[k].width, whole.width)) << "prefix " << k + 1 << " dots " << dots_per_em;
          ASSERT_TRUE(same(prefixes[k].height, whole.height)) << "prefix " << k + 1 << " dots " << dots_per_em;
        }
      }
    }
  }
  EXPECT_TRUE(measure_prefix_extents(u"", 10, kerned).empty());
}

// Printed, a glyph advances by a whole number of dots of the print raster, which makes a word a
// little wider or narrower than the face's own advances; here 15 dots to the em of 1,000 units:
// A (100 units) 1.5 dots, set as 2; B (200) 3; C (300) 4.5, set as 5; D (400) 6.
TEST(MeasureTextExtent, AdvancesOnAPrintRaster) {
  const FaceMetrics f = face();
  struct Case { std::u16string text; double dots; };
  for (const Case& c : std::initializer_list<Case>{
           {u"A", 2}, {u"ABC", 10}, {u"ABCD", 16}, {u"AAAA", 8}, {u"ABC  ", 10}, {u"AB\nCD", 11}}) {
    EXPECT_DOUBLE_EQ(measure_text_extent(c.text, 10, f, 15).width, c.dots * 10 / 15)
        << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_DOUBLE_EQ(measure_text_extent(u"AB\r", 10, f, 15).width, (5 - 15 * 0.08) * 10 / 15);  // kerning as before
  EXPECT_DOUBLE_EQ(measure_text_extent(u"ABC", 10, f, 0).width, 6);  // no raster: the face's advances
  EXPECT_DOUBLE_EQ(measure_text_extent(u"A\nB", 10, f, 15).height, measure_text_extent(u"A\nB", 10, f).height);
}

// The run ends at its last glyph's own advance: nothing is set after it on the raster.
TEST(PrintedRunLength, WholeDotsButTheLastGlyph) {
  const FaceMetrics f = face();
  EXPECT_DOUBLE_EQ(*printed_run_length(U"ABC", 10, f, 15), (2 + 3) * 10.0 / 15 + 3);
  EXPECT_DOUBLE_EQ(*printed_run_length(U"C", 10, f, 15), 3);
  EXPECT_DOUBLE_EQ(*printed_run_length(U"A A", 10, f, 15), (2 + 15) * 10.0 / 15 + 1);
  EXPECT_FALSE(printed_run_length(U"", 10, f, 15));
  EXPECT_FALSE(printed_run_length(U"AxB", 10, f, 15));  // 'x' has no glyph: a viewer takes it from another face
  EXPECT_DOUBLE_EQ(*printed_run_length(U"ABC", 10, f, 0), 6);  // no raster: the face's own advances
}

TEST(RunKerning, AdjacentPairs) {
  const FaceMetrics f = face();
  EXPECT_EQ(run_kerning(f, U"ABAB"), -160);
  EXPECT_EQ(run_kerning(f, U"A"), 0);
  EXPECT_EQ(run_kerning(f, U"BA"), 0);
}

}  // namespace
}  // namespace norvex::text::text_metrics
