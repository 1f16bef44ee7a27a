// The table readers against an independent font library on the faces the system installs: every
// advance, every mapped code of the Basic Multilingual Plane and the kerning of the printable
// ASCII pairs must agree with the library's unscaled values.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text::ttf_metrics {
namespace {

// The test asserts on each path in turn, so a machine that lacks one of these fonts fails at that
// path instead of skipping it.
constexpr const char* kFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
    "/usr/share/fonts/truetype/croscore/Tinos-Regular.ttf",
};

TEST(FreeTypeCrossCheck, AdvancesCodesAndKerningAgree) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* path : kFaces) {
    const auto loaded = parse_font_tables(path, "");
    ASSERT_TRUE(loaded) << path << " " << loaded.error().structured();
    const FaceMetrics& ours = *loaded->metrics;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0) << path;
    // This count has to match before the loop, which uses the library's glyph ids as indexes into
    // advance_widths.
    ASSERT_EQ(static_cast<long>(ours.advance_widths.size()), face->num_glyphs) << path;
    for (FT_UInt g = 0; g < static_cast<FT_UInt>(face->num_glyphs); ++g) {
      FT_Fixed advance = 0;
      // FT_LOAD_NO_SCALE yields the advance in font units, the unit of the table value; no
      // character size is set on the face.
      ASSERT_EQ(FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &advance), 0);
      ASSERT_EQ(ours.advance_widths[g], advance) << path << " glyph " << g;
    }
    EXPECT_EQ(ours.units_per_em, face->units_per_EM) << path;
    std::uint64_t theirs_bmp = 0;
    FT_UInt glyph = 0;
    // The library reports the end of its character map by setting glyph to 0, so the walk visits
    // only mapped codes.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
      if (code > 0xFFFF) continue;
      ++theirs_bmp;
      ASSERT_EQ(ours.character_map.glyph(static_cast<std::uint32_t>(code)), glyph) << path << " U+" << std::hex << code;
    }
    // The walk above can't notice a code that only our map knows, so the mapped codes are counted
    // on this side too. Codes inside a run that lead to glyph 0 count as unmapped.
    std::uint64_t ours_bmp = 0;
    for (const auto& run : ours.character_map.runs()) {
      for (std::uint64_t c = run.first; c <= run.last && c <= 0xFFFF; ++c) ours_bmp += ours.character_map.glyph(c) != 0;
    }
    EXPECT_EQ(ours_bmp, theirs_bmp) << path;
    std::uint64_t kerned = 0;
    for (char32_t a = 0x20; a < 0x7F; ++a) {
      for (char32_t b = 0x20; b < 0x7F; ++b) {
        const FT_UInt left = FT_Get_Char_Index(face, a), right = FT_Get_Char_Index(face, b);
        FT_Vector kerning{};
        ASSERT_EQ(FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &kerning), 0);
        EXPECT_EQ(ours.kerning_pairs.value(left, right), kerning.x) << path << " " << char(a) << char(b);
        kerned += kerning.x != 0;
      }
    }
    // Agreement alone would also hold if both sides returned 0 for every pair, so a face that
    // reports kerning must show at least one nonzero value.
    if (FT_HAS_KERNING(face)) EXPECT_GT(kerned, 0u) << path;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
