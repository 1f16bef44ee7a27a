// The real board project's pictures, each drawn by the picture painter on its sheet's imported
// view: sheet 01's logo (an 8-bit bitmap) and its PNG behind a 32-bit preview, and sheet 05's
// 32-bit bitmap (288 x 200), whose fourth bytes are all zero and which must come out opaque. Every picture
// of the ten sheets becomes a resource and a finished page passes the document checks; the
// pictures of each page are written as SVG and screenshotted (real_pictures_NN.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/base64.hpp"
#include "core/image/png_codec.hpp"
#include "core/testing_corpus.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/painters/source_image_native/native_image_painter.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic {
namespace {

namespace fs = std::filesystem;
using V = sch::SchRecordVariant;

struct Drawn {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool opaque = true;
  bool operator==(const Drawn&) const = default;
};

TEST(NativeImageRealProject, EveryPictureOfTheTenSheetsBecomesAResource) {
  const std::vector<fs::path> files = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(files.size(), 10u);
  std::map<std::string, std::vector<Drawn>> drawn;
  std::vector<svg::testing::BrowserPage> pages;
  for (std::size_t n = 0; n < files.size(); ++n) {
    auto document = sch::schdoc::open_schdoc(files[n]);
    ASSERT_TRUE(document.has_value()) << files[n];
    auto model = source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(model.has_value()) << files[n].filename();
    const SourceViewTables tables = source_view_tables(*model);
    const SourceView view = document_view(*model, &*document, tables, NativeShapeFrame::standard());
    FontRegistry fonts = FontRegistry::with_native_frame(document->fonts);
    ImageResourceRegistry registry;
    paint_ir::PaintIrDocument header;
    header.viewport_mil = paint_ir::NumberList{0, 0, model->sheet.width * 1e-4, model->sheet.height * 1e-4};
    PaintSink sink = *PaintSink::set_header(header);
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    std::size_t pictures = 0;
    for (Slot slot = 1; slot < model->slot_count(); ++slot) {
      const auto* image = model->record(slot)->get_if<V::Image>();
      if (image == nullptr || !model->is_admitted(slot)) continue;
      // The groups of the picture's owners first, then its own.
      std::vector<Slot> chain = {slot};
      for (Slot at = slot; model->owners[at].present && model->owners[at].slot != 0;) {
        at = model->owners[at].slot;
        chain.insert(chain.begin(), at);
      }
      for (const Slot group : chain) ASSERT_TRUE(begin_source_group(group, view.source_links, view_slot_count(view), sink));
      const auto painted = paint_native_image(slot, view, fonts, registry, 0, false, sink);
      ASSERT_TRUE(painted.has_value()) << files[n].filename() << " " << slot << ": "
                                       << painter_testing::render_outcome(painted);
      for (std::size_t i = 0; i < chain.size(); ++i) ASSERT_TRUE(sink.end_group());
      ++pictures;
    }
    ASSERT_TRUE(sink.end_group());
    if (pictures == 0) continue;
    std::vector<paint_ir::PaintResource> resources = registry.drain_resources();
    for (const auto& resource : resources) {
      const auto png = core::decode_base64_canonical(resource.data_base64);
      ASSERT_TRUE(png.has_value());
      const auto pixels = core::decode_png_rgba8(*png, 1u << 27);
      ASSERT_TRUE(pixels.has_value());
      bool opaque = true;
      for (std::size_t i = 3; i < pixels->pixels.size(); i += 4) opaque = opaque && pixels->pixels[i] == '\xFF';
      drawn[files[n].filename().string().substr(0, 2)].push_back(
          Drawn{pixels->width, pixels->height, opaque});
    }
    auto page = std::move(sink).finish_document(std::move(resources));
    ASSERT_TRUE(page.has_value()) << files[n].filename() << ": " << page.error().message();
    svg::SvgRenderOptions options;
    options.background = "#ffffff";
    options.width_px = 1600;
    auto svg_text = svg::render_paint_ir_svg(*page, options, 64u << 20);
    ASSERT_TRUE(svg_text.has_value()) << svg_text.error().message();
    EXPECT_EQ(svg::testing::svg_xml_problems(*svg_text), "");
    const double aspect = model->sheet.height / static_cast<double>(model->sheet.width);
    pages.push_back({std::move(*svg_text), fmt::format("real_pictures_{:02}", n + 1), 1600,
                     static_cast<int>(std::lround(1600 * aspect))});
  }
  // The pictures of every sheet as a browser shows them, all from one start of the browser.
  const auto looked = svg::testing::browser_check_pages(pages, fs::current_path());
  for (std::size_t i = 0; i < looked.size(); ++i) EXPECT_EQ(looked[i].problem, "") << pages[i].name;
  for (const auto& [sheet, list] : drawn) {
    for (const Drawn& d : list) {
      std::cout << "[ pictures ] sheet " << sheet << ": " << d.width << " x " << d.height
                << (d.opaque ? " opaque" : " with transparency") << "\n";
    }
  }
  for (auto& [sheet, list] : drawn) {
    std::sort(list.begin(), list.end(), [](const Drawn& a, const Drawn& b) { return a.width < b.width; });
  }
  // Sheet 01: the logo, and the PNG itself (1620 x 1100, with transparency) rather than the
  // 1024 x 695 preview ahead of it. Sheet 05: its 32-bit bitmap opaque.
  EXPECT_EQ(drawn["01"], (std::vector<Drawn>{{478, 205, true}, {1620, 1100, false}}));
  EXPECT_EQ(drawn["05"], (std::vector<Drawn>{{288, 200, true}, {400, 400, true}, {407, 124, true}, {478, 205, true}}));
  EXPECT_EQ(drawn.size(), 10u);
}

}  // namespace
}  // namespace norvex::schematic
