/*
 * Exercises the choice of a variable face by the full name of a named instance, and the metrics
 * that result. Two tests work on an opened face directly, one for the name lookup and one for the
 * normalized coordinates. The other two go through parse_font_tables, where the presence of
 * variation_rsb_exact tells that an instance was selected.
 */
#include "text/ttf_metrics/variation_instance.hpp"

#include <gtest/gtest.h>

#include "platform/files.hpp"

namespace norvex::text::ttf_metrics {
namespace {

constexpr const char* kInter = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

std::string fixture(const char* name) { return std::string(NORVEX_TESTDATA_DIR) + "/fonts/" + name; }

TEST(VariableInstances, NamedInstanceByFullName) {
  const std::string file = platform::read_file(kInter).value();
  const auto face = OpenedFace::open(file, 0);
  ASSERT_TRUE(face);
  EXPECT_EQ(find_named_instance(*face, "Inter Bold"), (SelectedCoordinates{{tag_code("wght"), 700.0f}}));
  EXPECT_TRUE(find_named_instance(*face, "inter BOLD"));
  // The family alone is no full name, and blanks count: two between the words do not match one.
  EXPECT_FALSE(find_named_instance(*face, "Inter"));
  EXPECT_FALSE(find_named_instance(*face, "Inter  Bold"));
}

TEST(VariableInstances, SelectionRecomputesHorizontalMetrics) {
  const auto half = parse_font_tables(fixture("varied.ttf"), "Norvex Varied Half");
  ASSERT_TRUE(half) << half.error().structured();
  ASSERT_TRUE(half->variation_rsb_exact);
  const FaceMetrics& m = *half->metrics;
  // Glyph 1 ("A") has its left edge at 10 and 11 in the two masters: 10.5 halfway, rounded to 11.
  EXPECT_EQ(*half->variation_rsb_exact, (std::vector<bool>{true, false, true}));
  // Glyph 1 advances 600 by default and 640 at Black, so halfway gives 620.
  EXPECT_EQ(m.advance_widths, (std::vector<std::uint16_t>{500, 620, 250}));
  // Measured from the rounded left edge, so 489.
  EXPECT_EQ(m.glyph_widths[1], 500 - 11);
  EXPECT_EQ(m.left_side_bearings[1], 11);
  EXPECT_EQ(m.glyph_y_max[1], 700);
  EXPECT_EQ(m.ascender, 800);  // cell metrics stay those of the default instance

  const auto black = parse_font_tables(fixture("varied.ttf"), "norvex varied BLACK");
  ASSERT_TRUE(black);
  EXPECT_EQ(black->metrics->advance_widths[1], 640);
  EXPECT_EQ(*black->variation_rsb_exact, (std::vector<bool>{true, true, true}));

  // Neither name selects an instance, so the advance stays 600.
  for (const char* family : {"Norvex Varied", "Norvex Varied Regular"}) {
    const auto plain = parse_font_tables(fixture("varied.ttf"), family);
    ASSERT_TRUE(plain) << family;
    EXPECT_FALSE(plain->variation_rsb_exact) << family;
    EXPECT_EQ(plain->metrics->advance_widths[1], 600) << family;
  }
}

TEST(VariableInstances, RefusedInstances) {
  struct Case { const char* file; const char* outcome; };
  for (const Case& c : std::initializer_list<Case>{
           {"varied-ascender.ttf", "Variation(\"selected original family cell metrics\")"},
           {"varied-vertical.ttf", "Variation(\"selected phantom or vertical provider\")"},
           {"varied-xheight.ttf", "selected"},
       }) {
    const auto loaded = parse_font_tables(fixture(c.file), "Norvex Varied Half");
    // Folds three results into one string, so that a font loaded without its instance ("none") is
    // not mistaken for a selected one.
    EXPECT_EQ(loaded ? (loaded->variation_rsb_exact ? "selected" : "none") : loaded.error().structured(), c.outcome)
        << c.file;
  }
}

TEST(VariableInstances, NormalizedCoordinatesAgreeThroughAvar) {
  const std::string file = platform::read_file(fixture("varied.ttf")).value();
  auto face = OpenedFace::open(file, 0);
  ASSERT_TRUE(face);
  // 800 maps to 850 in design space: 0.8 normalized becomes 0.9.
  EXPECT_TRUE(apply_normalized_coordinates(*face, {{tag_code("wght"), 800.0f}}));
  // Normalized units count 16384 as 1.0: 0.9 is 14745.6, while 0.8 without avar would be 13107.2,
  // far outside the tolerance.
  EXPECT_NEAR(face->normalized_coordinates().at(0), 0.9 * 16384, 2);
  EXPECT_FALSE(apply_normalized_coordinates(*face, {{tag_code("wdth"), 100.0f}}));
  EXPECT_FALSE(apply_normalized_coordinates(*face, {{tag_code("wght"), 1000.0f}}));
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
