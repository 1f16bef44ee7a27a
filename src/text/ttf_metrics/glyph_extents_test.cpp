/*
 * Builds small faces in memory and compares what the glyph header readers return with values
 * worked out by hand. One test covers extents and emptiness for the same three glyphs; the other
 * runs damaged faces and compares the structured error text.
 */
#include "text/ttf_metrics/glyph_extents.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::ttf_metrics {
namespace {

using namespace sfnt::testing;

// yMin is fixed at -10 because neither function under test reads it. The result is the full
// ten-byte header.
std::string glyph_header(std::int16_t contours, std::int16_t x_min, std::int16_t x_max, std::int16_t y_max) {
  return be16s({contours, x_min, -10, x_max, y_max});
}

TEST(GlyphExtents, WidthsAndTopsFromGlyphHeaders) {
  // Short loca 0, 0, 10, 15: glyph 0 empty, glyph 1 at byte 0, glyph 2 at byte 20.
  const std::string glyf = glyph_header(1, -50, 450, 700) + std::string(10, '\0') + glyph_header(-1, 5, 25, -3);
  const std::string file = sfnt_face({{"head", head_table(1000, 0)},
                                      {"maxp", maxp_table(3)},
                                      {"loca", be16s({0, 0, 10, 15})},
                                      {"glyf", glyf}});
  const auto directory = *read_table_directory(file, 0, "f");
  const auto extents = parse_glyph_extents(file, directory);
  ASSERT_TRUE(extents);
  // Glyph 1 spans 450 - (-50) = 500 and glyph 2 spans 25 - 5 = 20; the negative top -3 shows that
  // the sign survives.
  EXPECT_EQ(extents->widths, (std::vector<std::int32_t>{0, 500, 20}));
  EXPECT_EQ(extents->y_max, (std::vector<std::int32_t>{0, 700, -3}));

  const std::string loca = be16s({0, 0, 10, 15});
  GlyphTables tables{loca, glyf, 0, 3};
  EXPECT_EQ(glyph_outline_is_empty(tables, 0), OutlineEmptiness::empty);
  EXPECT_EQ(glyph_outline_is_empty(tables, 1), OutlineEmptiness::not_empty);
  EXPECT_EQ(glyph_outline_is_empty(tables, 2), OutlineEmptiness::not_empty);  // composite
  // Glyph 3 would need a fifth loca entry to mark its end.
  EXPECT_EQ(glyph_outline_is_empty(tables, 3), OutlineEmptiness::undetermined);
  // Offsets 0 and 1 double to a span of two bytes, just enough for a contour count of 0.
  const std::string one_entry = be16s({0, 1});
  const std::string no_contours = be16s({0});
  GlyphTables zero{one_entry, no_contours, 0, 1};
  EXPECT_EQ(glyph_outline_is_empty(zero, 0), OutlineEmptiness::empty);  // no contours
}

TEST(GlyphExtents, FailuresLeaveNoLists) {
  const std::string glyf = glyph_header(1, 0, 10, 10);
  struct Case { std::vector<Table> tables; const char* error; };
  // Besides the absent loca, the cases are a head one byte short of the 52 needed, two glyphs with
  // only two loca entries where three are due, and a glyf of 7 bytes, which holds xMin at byte 2
  // but cuts xMax at byte 6 in half.
  const std::vector<Case> cases{
      {{{"head", head_table(1000)}, {"maxp", maxp_table(1)}, {"glyf", glyf}}, "MissingTable(\"loca\")"},
      {{{"head", head_table(1000).substr(0, 51)}, {"maxp", maxp_table(1)}, {"loca", be16s({0, 5})}, {"glyf", glyf}},
       "Malformed(\"head indexToLocFormat\")"},
      {{{"head", head_table(1000)}, {"maxp", maxp_table(2)}, {"loca", be16s({0, 5})}, {"glyf", glyf}},
       "Malformed(\"loca short offset\")"},
      {{{"head", head_table(1000, 1)}, {"maxp", maxp_table(1)}, {"loca", be32(0) + be32(10)}, {"glyf", glyf.substr(0, 7)}},
       "Malformed(\"glyf xMax\")"},
  };
  for (const Case& c : cases) {
    const std::string file = sfnt_face(c.tables);
    const auto extents = parse_glyph_extents(file, *read_table_directory(file, 0, "f"));
    ASSERT_FALSE(extents) << c.error;
    EXPECT_EQ(extents.error().structured(), c.error);
  }
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
