/*
 * Runs the font registry over real documents: ten corpus sheets are opened in turn, each with a
 * registry of its own, and their FontIDs are realized from 1 up. Realization comes first because
 * the face names and the measurements are read from what it recorded. A failed assertion ends the
 * whole test, so later sheets then go unvisited.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "core/testing_corpus.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::schematic {
namespace {

// Every font the real project's sheets name realizes, and measures its prefixes as it measures
// each prefix alone.
TEST(FontRegistryRealProject, EveryFontOfTheTenSheetsRealizes) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(sheets.size(), 10U);
  std::set<std::string> faces;
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    const auto source = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(source.has_value());
    // The registry keeps a pointer to this font table, so the opened document has to live as long
    // as the registry.
    FontRegistry registry = FontRegistry::with_native_frame(source->fonts);
    ASSERT_FALSE(source->fonts.fonts.empty());
    for (std::int64_t id = 1; id <= static_cast<std::int64_t>(source->fonts.fonts.size()); ++id) {
      const auto realized = registry.realize_native_font(0, id);
      ASSERT_TRUE(realized) << "FontID " << id << ": " << realized.error().structured();
      const paint_ir::PaintFont& font = registry.font_info(*realized)->font;
      faces.insert(font.family + (font.bold ? " bold" : "") + (font.italic ? " italic" : "") + " as " +
                   font.localized_family.value_or("?"));
      const std::u16string text = u"Wave_To RESET \u00b5A";
      const auto prefixes = registry.measure_text_prefixes(*realized, text);
      ASSERT_TRUE(prefixes);
      for (std::size_t k = 0; k < text.size(); ++k) {
        // Entry k covers k + 1 units, so entry 0 is "W" alone.
        ASSERT_EQ((*prefixes)[k], *registry.measure_text(0, *realized, text.substr(0, k + 1), true)) << k;
      }
    }
    // The system font the title block and the zones use realizes at both rotations.
    EXPECT_TRUE(registry.realize_font(0, 0));
    EXPECT_TRUE(registry.realize_font(0, 1));
  }
  for (const std::string& face : faces) std::cout << "font: " << face << "\n";
  // The set is filled across the sheets, so this counts distinct faces of the whole project.
  EXPECT_GE(faces.size(), 2U);
}

}  // namespace
}  // namespace norvex::schematic
