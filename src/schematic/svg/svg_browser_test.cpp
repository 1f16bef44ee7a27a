#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/image/png_codec.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic::svg {
namespace {

using namespace paint_ir;
using testing::solid;
using testing::SvgDocumentBuilder;
using testing::test_stroke;
using testing::wire_source;

// A picture of 16 x 16 pixels: four coloured quarters, so an upside-down or mirrored image
// shows in the screenshot.
PaintResource quarters() {
  std::string pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool right = x >= 8;
      const bool bottom = y >= 8;
      const char r = static_cast<char>(right ? 0xE0 : 0x20);
      const char g = static_cast<char>(bottom ? 0xC0 : 0x30);
      const char b = static_cast<char>(right != bottom ? 0xF0 : 0x10);
      pixels += std::string{r, g, b, '\xff'};
    }
  }
  return testing::png_resource(16, 16, pixels);
}

// One page with every drawing command kind, strokes written natively (round caps, dashes) and
// expanded (triangle and square caps, dots), a gradient, a clip, a transform and an image.
PaintIrDocument every_kind() {
  SvgDocumentBuilder b(PaintSourceKind::Schdoc, {0, 0, 2000, 1500});
  PaintResource picture = quarters();
  const std::string picture_id = picture.id;
  b.resource(std::move(picture));
  b.begin(PaintGroupKind::Root).begin(PaintGroupKind::DocumentItems);
  b.begin(PaintGroupKind::Source, wire_source("FRAME"));
  b.draw(DrawRoundedRectangle{{20, 20, 1980, 1480}, 0, 0, StrokePaint{test_stroke("#202060ff", 8)}, {}});
  b.end();

  b.begin(PaintGroupKind::Source, wire_source("LINES"));
  b.draw(DrawLines{{{100, 1300}, {600, 1300}, {600, 1100}}, test_stroke("#c00000ff", 20), {}});
  const Stroke dashed = testing::dashed_stroke(test_stroke("#006000ff", 10), {3, 2});
  b.draw(DrawLines{{{100, 1000}, {800, 1000}}, dashed, {}});
  Stroke expanded = test_stroke("#000000ff", 30);
  expanded.start_cap = LineCap::Triangle;
  expanded.end_cap = LineCap::Square;
  b.draw(DrawLines{{{100, 850}, {700, 850}}, expanded, {}});
  const Stroke dots = testing::dashed_stroke(test_stroke("#0000c0ff", 12), {0, 3});
  b.draw(DrawLines{{{100, 700}, {800, 700}}, dots, {}});
  b.draw(DrawArc{{1000, 1200}, 300, 200, 0, 270, test_stroke("#800080ff", 12), {}});
  Stroke dashed_arc = testing::dashed_stroke(test_stroke("#008080ff", 8), {2, 2});
  dashed_arc.dash_cap = LineCap::Triangle;
  b.draw(DrawArc{{1000, 1200}, 400, 300, 90, -200, dashed_arc, {}});
  b.end();

  b.begin(PaintGroupKind::Source, wire_source("SHAPES"));
  b.draw(DrawEllipse{{1400, 1200}, 300, 200, FillPaint{solid("#ffc00080")}, {}});
  b.draw(DrawEllipse{{1400, 1200}, 320, 220, StrokePaint{test_stroke("#000000ff", 6)}, {}});
  b.draw(DrawPolygons{{{{1700, 1000}, {1900, 1000}, {1800, 1300}}},
                      PolygonFill{solid("#40a040ff"), PaintFillRule::Alternate},
                      {}});
  b.draw(DrawPolygons{{{{1100, 600}, {1300, 600}, {1300, 800}, {1100, 800}}, {{1150, 650}, {1250, 650}, {1200, 750}}},
                      PolygonFill{LinearGradientBrush{{1100, 600}, {1300, 800}, "#ff0000ff", "#0000ffff", {}},
                                  PaintFillRule::Alternate},
                      {}});
  b.draw(DrawPolygons{{{{1400, 600}, {1600, 600}, {1500, 800}}}, StrokePaint{test_stroke("#603000ff", 10)}, {}});
  b.draw(DrawRoundedRectangle{{1650, 600, 1900, 800}, 30, 30, FillPaint{solid("#d0d0ffff")}, {}});
  b.draw(DrawRoundedRectangle{{1650, 600, 1900, 800}, 30, 30, StrokePaint{test_stroke("#0000ffff", 6)}, {}});
  b.end();

  b.begin(PaintGroupKind::Source, wire_source("TEXTS"));
  DrawText text;
  text.anchor_mil = {100, 550};
  text.text = "Every command <kind> & \"stroke\"";
  text.font.family = "Arial";
  text.font.size_mil = 80;
  text.brush = solid("#000000ff");
  b.draw(text);
  text.anchor_mil = {100, 420};
  text.text = "two\nlines";
  text.font.bold = true;
  text.font.size_mil = 60;
  b.draw(text);
  text.anchor_mil = {1000, 300};
  text.text = "turned";
  text.font.bold = false;
  text.font.rotation_degree = 30;
  b.draw(text);
  b.end();

  b.begin(PaintGroupKind::Source, wire_source("PICTURE"));
  b.transform({1, 0, 0, 1, 0, 0});
  b.clip({1500, 100, 1900, 450});
  b.draw(DrawImage{{1500, 100, 1900, 500}, {0, 0, 16, 16}, 1, picture_id, {}});
  b.pop_clip().pop_transform();
  b.end();
  b.end().end();
  return b.finish();
}

TEST(SvgBrowser, EveryCommandKindOpensInABrowser) {
  const PaintIrDocument document = every_kind();
  // Five times the page's natural size, so the screenshot shows the details.
  SvgRenderOptions options = SvgRenderOptions::prepared_graphics();
  options.width_px = 960;
  const auto svg = render_paint_ir_svg(document, options, 1 << 24);
  ASSERT_TRUE(svg.has_value()) << svg.error().structured();
  EXPECT_EQ(testing::svg_xml_problems(*svg), "");
  // Both stroke ways are on the page.
  EXPECT_NE(svg->find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg->find("<circle"), std::string::npos);
  EXPECT_NE(svg->find("<linearGradient"), std::string::npos);
  EXPECT_NE(svg->find("<clipPath"), std::string::npos);
  // Two runs give the same bytes.
  EXPECT_EQ(*svg, *render_paint_ir_svg(document, options, 1 << 24));

  const auto check = testing::browser_check(*svg, "svg_screenshots", "every_kind", 960, 720);
  if (check.skipped) GTEST_SKIP() << "no headless browser installed";
  EXPECT_EQ(check.problem, "") << check.screenshot;
}

TEST(SvgBrowser, ProblemsOfBrokenPagesAreFound) {
  EXPECT_NE(testing::svg_xml_problems("<svg><g></svg>"), "");
  EXPECT_EQ(testing::svg_xml_problems("<svg><g id=\"a\"/><use href=\"#b\"/></svg>"), "unresolved #b; ");
  EXPECT_EQ(testing::svg_xml_problems("<svg><g id=\"a\"/><g id=\"a\"/></svg>"), "duplicate id a; ");
  EXPECT_EQ(testing::svg_xml_problems("<svg><g id=\"a\" clip-path=\"url(#c)\"/></svg>"), "unresolved #c; ");
}

// The browser's own findings, from the one start that gives both the parsed documents and the
// screenshot of them all: a page it cannot parse (whatever else its screenshot shows), and a page
// that shows nothing but its background, among drawn pages of other sizes on two rows whose ink
// must not reach its region. Each page's region is kept at the page's size.
TEST(SvgBrowser, ThePagesCheckFindsWhatTheBrowserShows) {
  const auto head = [](int width, int height) {
    return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\">",
                       width, height);
  };
  const struct {
    const char* name;
    int width;
    int height;
    std::string svg;
    std::string problem;
  } cases[] = {
      {"drawn", 200, 100, head(200, 100) + "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"#c00000\"/></svg>",
       ""},
      // Wide enough that the pages after it go on a second row of the laid-out page.
      {"wide", 3400, 40,
       head(3400, 40) + "<rect x=\"20\" y=\"10\" width=\"3360\" height=\"20\" fill=\"#00a000\"/></svg>", ""},
      {"unclosed", 200, 100,
       head(200, 100) + "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"#c00000\"></svg>",
       "browser reports a parser error; "},
      {"blank", 240, 160, head(240, 160) + "<rect width=\"240\" height=\"160\" fill=\"#ffffff\"/></svg>",
       "screenshot is one colour; "},
      // Ink only along its edges, where a region cut at the wrong place would lose it or give
      // it to the pages around.
      {"edges", 180, 220,
       head(180, 220) + "<rect width=\"180\" height=\"220\" fill=\"none\" stroke=\"#0000c0\" stroke-width=\"4\"/></svg>",
       ""},
  };
  std::vector<testing::BrowserPage> pages;
  for (const auto& c : cases) pages.push_back({c.svg, std::string("check_") + c.name, c.width, c.height});
  const auto checks = testing::browser_check_pages(pages, "svg_screenshots");
  ASSERT_EQ(checks.size(), std::size(cases));
  if (checks.front().skipped) GTEST_SKIP() << "no headless browser installed";
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const auto& c = cases[i];
    if (c.problem.empty()) {
      EXPECT_EQ(checks[i].problem, "") << c.name;
    } else {
      EXPECT_NE(checks[i].problem.find(c.problem), std::string::npos) << c.name << ": " << checks[i].problem;
    }
    std::ifstream in(checks[i].screenshot, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto kept = core::decode_png_rgba8(file, 1u << 24);
    ASSERT_TRUE(kept.has_value()) << c.name;
    EXPECT_EQ(kept->width, static_cast<std::uint32_t>(c.width)) << c.name;
    EXPECT_EQ(kept->height, static_cast<std::uint32_t>(c.height)) << c.name;
  }
}

}  // namespace
}  // namespace norvex::schematic::svg
