// The real board project's ten sheets: every font of their font tables resolves exactly from the
// bundled fonts with the system folders off and on, its metrics load, every text of the sheets
// measures to finite values, and each sheet's title-block texts are drawn as outlines into
// title_block_texts.svg in the working folder, to be looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/testing_corpus.hpp"
#include "core/utf16.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/font_resolver/font_settings.hpp"
#include "text/text_metrics/text_extent.hpp"
#include "text/truetype_text/outline/outline_test_support.hpp"
#include "text/truetype_text/outline/text_outlines.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text {
namespace {

namespace fs = std::filesystem;
using sch::SchRecordVariant;

// The font id counts from 1, as the sheet's font table is addressed. The flag marks the texts that
// are drawn as well as measured.
struct SheetText {
  std::string text;
  std::int64_t font_id = 1;
  bool document_parameter = false;
};

// Walks every warehouse of the document and keeps labels, parameters and text frames in record
// order; records of other kinds are passed over.
std::vector<SheetText> texts_of(const sch::schdoc::SchDocument& doc) {
  std::vector<SheetText> out;
  for (const auto& warehouse : doc.warehouses) {
    // The loop goes by index because owner_refs is matched to records by position. A record past
    // the end of owner_refs, or one without an owner, counts as not owned by the sheet.
    for (std::size_t i = 0; i < warehouse.records.size(); ++i) {
      const sch::SchRecord& record = warehouse.records[i];
      // The document's own parameters (the title block's texts) are owned by the sheet.
      const bool of_sheet = i < warehouse.owner_refs.size() && warehouse.owner_refs[i].has_value() &&
                            warehouse.owner_refs[i]->index == 0 &&
                            warehouse.owner_refs[i]->warehouse == sch::schdoc::Warehouse::FileHeader;
      if (const auto* label = record.get_if<SchRecordVariant::Label>()) {
        out.push_back({std::string(label->text.value.view()), label->font_id.value, false});
      } else if (const auto* parameter = record.get_if<SchRecordVariant::Parameter>()) {
        const std::string value(parameter->text.value.view());
        // A sheet parameter whose value is "*" is still measured, but as its bare value and
        // without being drawn. Any other gets its name in front: name "Title" with value "Main"
        // becomes "Title: Main".
        const bool shown = of_sheet && value != "*";
        out.push_back({shown ? std::string(parameter->name.value.view()) + ": " + value : value,
                       parameter->font_id.value, shown});
      } else if (const auto* frame = record.get_if<SchRecordVariant::TextFrame>()) {
        out.push_back({frame->text, frame->font_id, false});
      }
    }
  }
  return out;
}

// Directory iteration has no set order, so the paths are sorted to keep the layout of the drawing
// the same from run to run. A missing folder throws, which fails the test.
std::vector<fs::path> sheets() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(norvex::testing::corpus_project_folder() / "Schematics")) {
    if (entry.path().extension() == ".SchDoc") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// For each sheet the fonts are resolved and loaded first, because the texts then pick their
// metrics by font index. A failed ASSERT leaves the whole test, so the later steps can count on
// every earlier one.
TEST(RealProjectFonts, EveryFontResolvesExactlyLoadsAndMeasures) {
  const std::vector<fs::path> files = sheets();
  ASSERT_EQ(files.size(), 10u);
  const font_resolver::EnvironmentMap off{{"NORVEX_FONT_DISABLE_SYSTEM", "1"}};
  // System folders stay on here, while HOME points to a folder that is not expected to exist,
  // which keeps the real home folder out of the environment handed to the resolver.
  const font_resolver::EnvironmentMap on{{"HOME", "/nonexistent-home"}};
  const fs::path assets = font_resolver::asset_font_root();
  std::string svg;
  double top = 20;
  std::size_t fonts_checked = 0, texts_measured = 0, outlined = 0;
  truetype_text::outline::testing::TestOutlineServices services;
  for (const fs::path& file : files) {
    auto doc = sch::schdoc::open_schdoc(file);
    ASSERT_TRUE(doc) << file;
    const auto& fonts = doc->fonts.fonts;
    ASSERT_FALSE(fonts.empty()) << file;
    std::vector<std::shared_ptr<const ttf_metrics::FaceMetrics>> metrics;
    for (const sch::FontEntry& font : fonts) {
      const font_resolver::FontRequest request{font.font_name, font.bold, font.italic};
      std::optional<fs::path> path;
      // Both environments must give a bundled file of exactly the requested face. The path kept is
      // the one from the second pass, and the assertions guarantee that it is set when the loop
      // ends.
      for (const auto* env : {&off, &on}) {
        const auto resolution = font_resolver::resolve_font_request(request, {nullptr, env, std::nullopt});
        ASSERT_EQ(resolution.kind, font_resolver::FontResolutionKind::exact) << file << " " << font.font_name;
        ASSERT_EQ(resolution.source, font_resolver::FontSource::bundled_font) << font.font_name;
        ASSERT_TRUE(resolution.path->native().starts_with(assets.native())) << resolution.path->native();
        path = resolution.path;
      }
      const auto loaded = ttf_metrics::parse_font_tables(path->native(), font.font_name);
      ASSERT_TRUE(loaded) << path->native() << " " << loaded.error().structured();
      // One entry is added per font, in table order, so metrics[i] always belongs to fonts[i].
      metrics.push_back(loaded->metrics);
      ++fonts_checked;
    }
    svg += "<text x=\"10\" y=\"" + std::to_string(top) + "\" font-size=\"12\" fill=\"#06c\">" +
           file.filename().string() + "</text>\n";
    top += 10;
    for (const SheetText& t : texts_of(*doc)) {
      // Turns the id into an index and falls back to the first font when it is out of range: with
      // three fonts, id 3 gives index 2, while ids 0 and 4 give index 0. The check above that the
      // table is not empty keeps index 0 valid.
      const std::size_t index = t.font_id >= 1 && t.font_id <= std::int64_t(fonts.size()) ? t.font_id - 1 : 0;
      // Measuring uses a hundred times the font size, rounded to single precision before it is
      // widened again: size 10 is measured at 1000.
      const double size = static_cast<float>(fonts[index].size * 100.0);
      const auto extent = text_metrics::measure_text_extent(core::utf8_to_utf16(t.text), size, *metrics[index]);
      ASSERT_TRUE(std::isfinite(extent.width) && std::isfinite(extent.height)) << t.text;
      ++texts_measured;
      // Measuring comes before this line so that it covers every text; only the sheet's own
      // parameters go on to be drawn.
      if (!t.document_parameter || t.text.empty()) continue;
      truetype_text::outline::OutlineTextCommand command;
      command.text = t.text;
      command.family = fonts[index].font_name;
      command.size = 1.5 * fonts[index].size;
      command.bold = fonts[index].bold;
      command.italic = fonts[index].italic;
      command.underline = fonts[index].underline;
      // The running count serves as the command's number, so an error can be traced to the text
      // that caused it. One services object is shared by all the calls.
      const auto element = truetype_text::outline::write_svg_text_outlines(services, command, {20, top, command.size * 1.2},
                                                             "translate(0 0)", outlined);
      ASSERT_TRUE(element) << t.text << " kind " << int(element.error().kind);
      svg += *element + "\n";
      // Moves down by the number of lines: a font of size 10 is drawn at 15, so a text with one
      // "\n" takes 15 * 1.3 * 2 = 39.
      top += command.size * 1.3 * double(1 + std::count(t.text.begin(), t.text.end(), '\n'));
      ++outlined;
    }
    top += 14;
  }
  // These lower bounds keep the test from passing when the sheets yield hardly any texts and the
  // loops above check nothing.
  EXPECT_GT(texts_measured, 100u);
  EXPECT_GT(outlined, 10u);
  // Reached only when no ASSERT has left the test, so a failed run leaves any earlier drawing as
  // it was.
  std::ofstream("title_block_texts.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"" << int(top + 20)
      << "\" style=\"background:#fff\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
      << svg << "</svg>\n";
  std::printf("fonts %zu, texts measured %zu, outlined %zu\n", fonts_checked, texts_measured, outlined);
}

}  // namespace
}  // namespace norvex::text
