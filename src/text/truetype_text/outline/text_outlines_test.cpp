/*
 * Drives the glyph path builder and the SVG outline writer against in-memory test services and
 * compares the path text they give. The draw helper runs one command through
 * write_svg_text_outlines and cuts the path data out of the element, so the tests can compare
 * outlines as strings. Font lookups go through find_outline_font_file, so the expected shapes and
 * advances come from real font files rather than from fixed numbers.
 */
#include "text/truetype_text/outline/text_outlines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "text/truetype_text/outline/glyph_path_builder.hpp"
#include "text/truetype_text/outline/outline_test_support.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text::truetype_text::outline {
namespace {

using testing::TestOutlineServices;
using testing::TestPathWriter;
using Kind = OutlineError::Kind;

// Font units have y pointing up and the path has y pointing down, so with scale 1 the point (1,
// -2) comes out as "1 2".
TEST(GlyphPathBuilder, FontUnitsBecomePathCommands) {
  TestPathWriter writer(0, 0, 1000);
  GlyphPathBuilder plain(writer, 1, 0);
  plain.move_to(1, -2);
  plain.line_to(3, -4);
  plain.close_path();
  EXPECT_EQ(writer.path_data(), "M 1 2L 3 4Z");

  TestPathWriter offset(10, 20, 1000);
  GlyphPathBuilder slanted(offset, 0.5, 0.25);
  // The origin is added after scaling, in path units. The control point (4, 8) gives x = 10 + 1 +
  // 4 * 0.5 + 8 * 0.25 * 0.5 = 14 and y = 20 + 2 - 8 * 0.5 = 18, so the slant moves a point right
  // in proportion to its height.
  slanted.set_origin(1, 2);
  slanted.quadratic_to(4, 8, 0, 0);
  slanted.cubic_to(2, 0, 0, 4, 8, 0);
  EXPECT_EQ(offset.path_data(), "Q 14 18 11 22C 12 22 11.5 20 15 22");
  EXPECT_EQ(slanted.commands(), 2u);

  TestPathWriter broken(0, 0, 1000);
  GlyphPathBuilder overflow(broken, 1e300, 0);
  // A coordinate that cannot be written turns ok() false, and neither this move nor the close
  // after it leaves any text in the path.
  overflow.move_to(1, 1);
  overflow.close_path();
  EXPECT_FALSE(overflow.ok());
  EXPECT_EQ(broken.path_data(), "");
}

struct Drawn {
  OutlineResult<std::string> element;
  std::string path;
};

// The three line values are the left edge, the first baseline and the line step. The final 7 is
// the command's number, which the failure tests expect back inside the error. The path stays empty
// both for a failure and for an empty element, so callers check the element where that matters.
Drawn draw(const OutlineTextCommand& command, LinePositions lines = {5, 10, 30}, std::uint64_t limit = 1 << 24) {
  TestOutlineServices services(limit);
  Drawn out{write_svg_text_outlines(services, command, lines, "matrix(1 0 0 1 0 0)", 7), {}};
  if (out.element && !out.element->empty()) {
    const std::size_t start = out.element->find("d=\"") + 3;
    out.path = out.element->substr(start, out.element->find('"', start) - start);
  }
  return out;
}

OutlineTextCommand text(std::string_view s, std::string_view family = "Arial", double size = 14) {
  OutlineTextCommand c;
  c.text = s;
  c.family = family;
  c.size = size;
  return c;
}

TEST(WriteSvgTextOutlines, OneElementWithTheLinesAndTheBrush) {
  const Drawn a = draw(text("A"));
  ASSERT_TRUE(a.element) << int(a.element.error().kind);
  EXPECT_TRUE(a.element->starts_with("<path d=\"M "));
  EXPECT_TRUE(a.element->ends_with("Z\" fill=\"#000\" transform=\"matrix(1 0 0 1 0 0)\"/>"));
  // Two lines with an empty one between: the second is drawn two line steps below the first.
  const Drawn second = draw(text("A"), {5, 70, 30});
  // "\r\n" counts as one break and the lone "\r" as another, so the second A sits on line three:
  // 10 + 2 * 30 = 70, the baseline used for the comparison.
  const Drawn both = draw(text("A\r\n\rA"));
  EXPECT_EQ(both.path, a.path + second.path);
  // A text of nothing but line breaks gives an empty element even with a size that is not a
  // number, while the same size is an error once there is a letter to draw.
  EXPECT_EQ(draw(text("\r\n\n", "Arial", std::nan(""))).element.value(), "");
  const Drawn serif = draw(text("Tg", "Times New Roman", 10));
  ASSERT_TRUE(serif.element);
  EXPECT_NE(serif.path, draw(text("Tg", "Arial", 10)).path);
}

TEST(WriteSvgTextOutlines, BarsSpanTheRunWithHAndVOnly) {
  // Four times the size gives only twice the thickness here, so the thickness is not a plain
  // fraction of the size.
  for (const auto& [size, thickness] : {std::pair{7.0, 1.0}, {28.0, 2.0}}) {
    OutlineTextCommand c = text("HH", "Arial", size);
    c.underline = true;
    c.strikeout = true;
    const Drawn d = draw(c, {5, 10, 30});
    ASSERT_TRUE(d.element);
    // Glyph contours are written without a space before the next command letter and have no H or
    // V, so this pattern matches the bars alone.
    const std::regex bar("M (-?[0-9.e+-]+) (-?[0-9.e+-]+) H (-?[0-9.e+-]+) V (-?[0-9.e+-]+) H (-?[0-9.e+-]+) Z");
    auto it = std::sregex_iterator(d.path.begin(), d.path.end(), bar);
    std::vector<std::smatch> bars(it, std::sregex_iterator());
    ASSERT_EQ(bars.size(), 2u) << d.path;
    for (const std::smatch& m : bars) {
      EXPECT_EQ(std::stod(m[1]), 5);
      EXPECT_EQ(std::stod(m[5]), 5);
      EXPECT_NEAR(std::stod(m[4]) - std::stod(m[2]), thickness, 1e-9);
    }
    // Underline below the baseline, strikeout above it.
    EXPECT_GT(std::stod(bars[0][2]), std::stod(bars[1][2]));
    // Both bars end at the run's advance: two advances of H.
    const auto file = find_outline_font_file({"Arial", false, false});
    const auto metrics = ttf_metrics::parse_font_tables(file->path, "Arial").value().metrics;
    const double h = metrics->advance_widths[metrics->character_map.glyph('H')];
    // The expected end is worked out from the font itself: with an advance of 1500 in an em of
    // 2000 units, size 28 would put it 28 * 2 * 1500 / 2000 = 42 right of the start.
    EXPECT_NEAR(std::stod(bars[0][3]) - 5, size * 2 * h / metrics->units_per_em, 1e-9);
    EXPECT_EQ(bars[0][3], bars[1][3]);
  }
}

TEST(WriteSvgTextOutlines, Failures) {
  struct Case { OutlineTextCommand command; std::uint64_t limit; Kind kind; };
  const std::vector<Case> cases{
      {text("A", "Arial", 0), 1 << 24, Kind::InvalidGeometry},
      {text("A", "Arial", std::nan("")), 1 << 24, Kind::InvalidGeometry},
      {text("A", "Calibri"), 1 << 24, Kind::FontUnavailable},  // resolved to a substitute
      {text("A", "No Such Family"), 1 << 24, Kind::FontUnavailable},
      {text("AAAA", "Arial"), 40, Kind::InvalidGeometry},       // the line's writer ran out of room
      {text("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "Arial"), 20, Kind::ServiceError},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The whole error is compared, so the command's number 7 must come back along with the kind.
    const Drawn d = draw(cases[i].command, {0, 0, 10}, cases[i].limit);
    ASSERT_FALSE(d.element) << i;
    EXPECT_EQ(d.element.error(), (OutlineError{cases[i].kind, 7})) << i;
  }
}

TEST(FindOutlineFontFile, ExactOrTheSameFamilyUpright) {
  const auto arial = find_outline_font_file({"Arial", true, false});
  ASSERT_TRUE(arial);
  EXPECT_EQ(arial->kind, font_resolver::FontResolutionKind::exact);
  EXPECT_TRUE(arial->path.ends_with("arialbd.ttf"));
  EXPECT_FALSE(find_outline_font_file({"Calibri", false, false}));
}

}  // namespace
}  // namespace norvex::text::truetype_text::outline
