/*
 * Checks the text helpers by exact output strings and structured errors, with limits chosen at the
 * very byte where a result stops fitting. The glyph path test drives the writer both through
 * GlyphPathBuilder and directly.
 */
#include "schematic/svg/text/svg_text.hpp"

#include <gtest/gtest.h>

#include "text/truetype_text/outline/glyph_path_builder.hpp"

namespace norvex::schematic::svg {
namespace {

paint_ir::PaintFont font(std::string family, std::optional<std::string> localized = std::nullopt) {
  paint_ir::PaintFont f;
  f.family = std::move(family);
  f.localized_family = std::move(localized);
  f.size_mil = 50;
  return f;
}

TEST(SvgText, FontFamilyValues) {
  struct Case {
    paint_ir::PaintFont font;
    const char* value;
  };
  // A leading digit or a double space forces quotes, the bytes E3 82 B4 become the single escape
  // 0030b4, and a localized name that is empty or repeats the family adds nothing.
  for (const Case& c : std::initializer_list<Case>{
           {font("Times New Roman"), "Times New Roman"},
           {font("3D Font"), "\"3D Font\", sans-serif"},
           {font("Arial  Bold"), "\"Arial  Bold\", sans-serif"},
           {font("Arial", "MS \xE3\x82\xB4"), "Arial, \"MS \\0030b4 \", sans-serif"},
           {font("Arial", "Arial"), "Arial"},
           {font("Arial", ""), "Arial"},
       }) {
    EXPECT_EQ(*svg_font_family_value(c.font, 0, 1000), c.value) << c.font.family;
  }
  EXPECT_EQ(svg_font_family_value(font("A\x01"), 5, 1000).error().structured(), "XmlCharacter(5)");
  EXPECT_EQ(svg_font_family_value(font("A", "B\x02"), 5, 1000).error().structured(), "XmlCharacter(5)");
  // The opening quote and three characters use up the 4 bytes, so the closing quote is what fails.
  EXPECT_EQ(css_quoted_string("a b", 4).error().structured(), "AllocationLimit");
}

TEST(SvgText, OutlineChoiceAndLineEnds) {
  SvgRenderOptions options;
  EXPECT_FALSE(outlines_font(options, font("Arial")));
  options.outline_families = {"arial"};
  EXPECT_TRUE(outlines_font(options, font("ARIAL")));
  // Names are compared whole, so a listed family does not cover longer names that begin with it.
  EXPECT_FALSE(outlines_font(options, font("Arial Black")));
  EXPECT_TRUE(outlines_font(options, font("Other", "Arial")));
  options.outline_families.clear();
  options.outline_all_text = true;
  EXPECT_TRUE(outlines_font(options, font("Anything")));

  EXPECT_EQ(*normalize_text_newlines("a\r\nb\rc", 100), "a\nb\nc");
  // Four bytes exceed the limit of 3, but dropping the CR brings the result to exactly 3; the next
  // case still needs 4.
  EXPECT_EQ(*normalize_text_newlines("a\r\nb", 3), "a\nb");
  EXPECT_EQ(normalize_text_newlines("a\r\nbc", 3).error().structured(), "AllocationLimit");
}

TEST(SvgText, GlyphPathsPassThroughSinglePrecision) {
  SvgGlyphPathWriter writer(0, 0, 7, 1000);
  text::truetype_text::outline::GlyphPathBuilder builder(writer, 0.01, 0.2);
  builder.set_origin(100, 50);
  builder.line_to(10, 20);
  // x is 100 + 10 * 0.01 + 20 * 0.2 * 0.01 = 100.14 and y is 50 - 20 * 0.01 = 49.8, each printed
  // as the nearest single-precision value.
  EXPECT_EQ(writer.path_data(), "L 100.13999938964844 49.79999923706055");

  SvgGlyphPathWriter joined(1, 2, 7, 1000);
  const text::truetype_text::outline::OutlinePoint a[] = {{0, 0}};
  const text::truetype_text::outline::OutlinePoint b[] = {{2, 2}};
  joined.write('M', a);
  joined.write('L', b);
  joined.write('Z', {});
  EXPECT_EQ(joined.path_data(), "M 1 2L 3 4Z");

  // A segment past the limit is the writer's error, and later ones are skipped.
  std::optional<SvgRenderError> first;
  SvgGlyphPathWriter small(0, 0, 7, 6, &first);
  small.write('M', a);
  small.write('L', b);
  // "Z" would still fit, 5 + 1 bytes under the limit of 6, so its absence shows that the stored
  // error stops the writer, not the limit.
  small.write('Z', {});
  EXPECT_EQ(small.path_data(), "M 0 0");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->structured(), "AllocationLimit");
}

}  // namespace
}  // namespace norvex::schematic::svg
