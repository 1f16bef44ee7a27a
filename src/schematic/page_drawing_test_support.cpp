/*
 * Draws pages for other tests, either as a drawing-command document or on through SVG to a check
 * in the browser. Both ways go through build(), which fixes the date, clock, sheet numbers and
 * regional settings, so that equal input gives comparable drawings. For the browser,
 * page_to_look_at() stops at the first step that fails and gives its reason as text.
 * draw_pages_and_look() gathers the pages that got through, has them checked in one call and puts
 * each result back in its sheet's place.
 */
#include "schematic/page_drawing_test_support.hpp"

#include <cmath>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/regional_settings.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/source/source_datetime_native/host_datetime.hpp"
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic::testing {

namespace {

// The host's clock fixed at 2024-03-07 12:00 UTC, so a page's current time is the same in both
// drawings.
SourceRenderResult<paint_ir::PaintIrDocument> build(const sch::schdoc::SchDocument& source,
                                                    const PageDrawing& drawing) {
  // Made at the first call and kept for the later ones; a drawing that brings its own painters
  // uses those instead.
  static const NativeItemPainters painters = default_item_painters();
  const auto today = [] { return CalendarDate{2024, 3, 7}; };
  // Widening to 64 bits comes before the multiplication, whose result of about 1.7e18 would not
  // fit in 32. The offset of 0 keeps local time on the same day as `today`.
  source_datetime_native::HostDateTimeSources host{platform::en_us_regional_settings(),
                                                   [] { return std::uint64_t{1709812800} * 1000000000; },
                                                   [](std::int64_t) { return std::optional<std::int32_t>(0); }};
  PreparedDocumentContext context;
  // The options repeat this path below, since check_page_inputs refuses two that differ; the
  // made-up name serves a document that records none.
  context.document_path = source.source_path.value_or("written.SchDoc");
  context.sheet_number = "1";
  context.sheet_total = "1";
  SchDocPaintOptions options;
  options.document_path = context.document_path;
  options.show_visible_grid = drawing.show_visible_grid;
  options.component_render_overrides = drawing.component_render_overrides;
  options.approximations = drawing.approximations;
  return build_schdoc_paint_ir(source, options, context, drawing.painters != nullptr ? *drawing.painters : painters,
                               today, &host);
}

}  // namespace

DrawnPage draw_page(const sch::schdoc::SchDocument& source, const PageDrawing& drawing) {
  auto page = build(source, drawing);
  if (!page) return {std::nullopt, page.error().structured()};
  return {std::move(*page), {}};
}

namespace {

// The page drawn twice, validated and written as SVG, ready for the browser; or what went wrong.
std::expected<svg::testing::BrowserPage, std::string> page_to_look_at(const sch::schdoc::SchDocument& source,
                                                                     const PageDrawing& drawing,
                                                                     const std::string& name) {
  namespace pv = paint_validation;
  const auto first = build(source, drawing);
  if (!first) return std::unexpected(first.error().structured());
  const auto second = build(source, drawing);
  if (!second) return std::unexpected("the second drawing refused: " + second.error().structured());
  // From here on the first drawing alone is used; the second exists for this comparison.
  if (!(*first == *second)) return std::unexpected("the two drawings differ");
  const auto valid = pv::validate_paint_ir_document(*first, pv::PaintResourceIndex(first->resources));
  if (!valid) return std::unexpected("invalid at " + valid.error().path + ": " + std::string(valid.error().reason));
  svg::SvgRenderOptions svg_options;
  svg_options.background = "#ffffff";
  svg_options.width_px = drawing.width_px;
  svg_options.keep_grid = drawing.show_visible_grid;
  // 64u << 20 is 67,108,864 bytes, the most the written page may take.
  auto svg_text = svg::render_paint_ir_svg(*first, svg_options, 64u << 20);
  if (!svg_text) return std::unexpected("svg: " + svg_text.error().message());
  if (auto problems = svg::testing::svg_xml_problems(*svg_text); !problems.empty()) {
    return std::unexpected("svg xml: " + problems);
  }
  const auto& viewport = *first->viewport_mil;
  // Height over width, so the picture keeps the page's shape: a viewport of 11,500 by 7,600 mil at
  // 1,000 px wide comes to 661 px high.
  const double aspect = (viewport[3] - viewport[1]) / (viewport[2] - viewport[0]);
  return svg::testing::BrowserPage{std::move(*svg_text), name, drawing.width_px,
                                   static_cast<int>(std::lround(drawing.width_px * aspect))};
}

}  // namespace

std::string draw_page_and_look(const sch::schdoc::SchDocument& source, const PageDrawing& drawing,
                               const std::string& name) {
  // front() is there to take because the result has one entry for each sheet passed in, drawn or
  // refused.
  return draw_pages_and_look({{&source, drawing, name}}).front();
}

std::vector<std::string> draw_pages_and_look(const std::vector<PageToLook>& sheets) {
  std::vector<std::string> problems(sheets.size());
  std::vector<svg::testing::BrowserPage> pages;
  std::vector<std::size_t> looked_at;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    auto page = page_to_look_at(*sheets[i].source, sheets[i].drawing, sheets[i].name);
    // A sheet refused before the browser keeps its reason and its place, and the others are still
    // looked at.
    if (!page) {
      problems[i] = std::move(page.error());
      continue;
    }
    pages.push_back(std::move(*page));
    // Filled in step with `pages`: if the second of three sheets is refused, looked_at is {0, 2},
    // and the browser's result 1 goes to problems[2].
    looked_at.push_back(i);
  }
  const auto looked = svg::testing::browser_check_pages(pages, std::filesystem::current_path());
  for (std::size_t k = 0; k < looked.size(); ++k) problems[looked_at[k]] = looked[k].problem;
  return problems;
}

}  // namespace norvex::schematic::testing
