#pragma once

// Test helpers of the SVG writer and of every later page test: documents built command by
// command with the group bounds the validation expects, PNG image resources, and the checks
// every written page passes (well-formed XML, unique ids, resolving references; a headless
// browser's parse and screenshot when one is installed).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic::svg::testing {

// Builds a well-formed document: occurrence ids and names from position and source, drawing
// sources from the innermost source group, and every group's bounds from its geometry.
class SvgDocumentBuilder {
 public:
  explicit SvgDocumentBuilder(paint_ir::PaintSourceKind kind = paint_ir::PaintSourceKind::Schdoc,
                              paint_ir::NumberList viewport = {0, 0, 11000, 8500});
  SvgDocumentBuilder& begin(paint_ir::PaintGroupKind role, paint_ir::SharedPaintSource source = std::nullopt);
  SvgDocumentBuilder& end();
  SvgDocumentBuilder& transform(paint_ir::NumberList matrix);
  SvgDocumentBuilder& pop_transform();
  SvgDocumentBuilder& clip(paint_ir::NumberList rect);
  SvgDocumentBuilder& pop_clip();
  // A drawing command; its source is set to the boundary's.
  SvgDocumentBuilder& draw(paint_ir::PaintCommandKind kind);
  SvgDocumentBuilder& resource(paint_ir::PaintResource resource);
  paint_ir::PaintIrDocument finish();

 private:
  struct Open {
    std::size_t command = 0;
    std::uint64_t children = 0;
    paint_ir::SharedPaintSource boundary;
    paint_validation::AnalyticBounds bounds;
  };
  paint_ir::PaintIrDocument document_;
  std::vector<Open> open_;
  std::vector<paint_validation::Affine> transforms_;
  paint_validation::Affine transform_ = paint_validation::kIdentityAffine;
  paint_validation::AnalyticBounds scene_;
};

paint_ir::Stroke test_stroke(std::string colour = "#000000ff", double width = 10);
// The stroke with a custom dash pattern.
paint_ir::Stroke dashed_stroke(paint_ir::Stroke stroke, std::vector<double> values);
paint_ir::Brush solid(std::string colour);
// A source whose key is its locator's.
paint_ir::PaintSource source_of(paint_ir::PaintSourceLocator locator, paint_ir::PaintRecordKind kind,
                                std::optional<std::string> unique_id);
paint_ir::PaintSource wire_source(std::string unique_id);

// A PNG resource of RGBA8 pixels with every identity field filled in.
paint_ir::PaintResource png_resource(std::uint32_t width, std::uint32_t height, const std::string& pixels,
                                     std::vector<paint_ir::PaintResourceUse> uses = {paint_ir::PaintResourceUse::Image});

// Empty when the text is well-formed XML whose ids are unique and whose url(#...) and
// href="#..." references all name an id; otherwise what is wrong.
std::string svg_xml_problems(std::string_view svg);

struct BrowserCheck {
  bool skipped = false;  // no browser installed
  std::string problem;   // empty when the page parsed and its screenshot is the page size, not one colour
  std::filesystem::path screenshot;
};
// Writes the page under `folder` as name.svg, asks a headless browser for its DOM and a
// screenshot name.png of width x height pixels, and checks both.
BrowserCheck browser_check(std::string_view svg, const std::filesystem::path& folder, const std::string& name,
                           int width, int height);

struct BrowserPage {
  std::string svg;
  std::string name;
  int width = 0;
  int height = 0;
};
// The same checks of several pages from one start of the browser, which is most of what a check
// costs: each page, written as name.svg, is shown in a frame of its size on one page laid out for
// them all; each frame's document is asked for a parser error, and each page's region of the one
// screenshot is checked and kept as name.png. One check a page, in order.
std::vector<BrowserCheck> browser_check_pages(const std::vector<BrowserPage>& pages,
                                              const std::filesystem::path& folder);

}  // namespace norvex::schematic::svg::testing
