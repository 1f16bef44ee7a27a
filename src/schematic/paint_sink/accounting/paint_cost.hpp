#pragma once

// What each command takes of the document's fixed budgets, computed from its parts before it is
// built: commands, geometry points, UTF-16 units of its string values and style elements. The
// units are those the canonical count finds in the built command, from the same wire names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

struct PaintCost {
  std::uint64_t commands = 0;
  std::uint64_t geometry_points = 0;
  std::uint64_t utf16_units = 0;
  std::uint64_t style_elements = 0;
  bool operator==(const PaintCost&) const = default;
};

std::uint64_t utf16_len(std::string_view text);
SourceRenderResult<std::uint64_t> extensions_cost(const paint_ir::PaintExtensions& extensions);
SourceRenderResult<std::uint64_t> source_cost(const paint_ir::SharedPaintSource& source);
SourceRenderResult<PaintCost> brush_cost(const paint_ir::Brush& brush);
SourceRenderResult<PaintCost> stroke_cost(const paint_ir::Stroke& stroke);
SourceRenderResult<PaintCost> paint_cost(const paint_ir::Paint& paint);
SourceRenderResult<PaintCost> filled_paint_cost(const paint_ir::FilledPaint& paint);
SourceRenderResult<PaintCost> font_cost(const paint_ir::PaintFont& font);

SourceRenderResult<PaintCost> draw_lines_cost(std::uint64_t points, const PaintCost& style,
                                              const paint_ir::SharedPaintSource& source,
                                              const paint_ir::PaintExtensions& extensions);
SourceRenderResult<PaintCost> draw_polygons_cost(std::uint64_t points, const PaintCost& style,
                                                 const paint_ir::SharedPaintSource& source,
                                                 const paint_ir::PaintExtensions& extensions);
SourceRenderResult<PaintCost> draw_arc_cost(const PaintCost& style, const paint_ir::SharedPaintSource& source,
                                            const paint_ir::PaintExtensions& extensions);
SourceRenderResult<PaintCost> draw_rounded_rectangle_cost(const PaintCost& style,
                                                          const paint_ir::SharedPaintSource& source,
                                                          const paint_ir::PaintExtensions& extensions);
SourceRenderResult<PaintCost> draw_image_cost(const PaintCost& style, const paint_ir::SharedPaintSource& source,
                                              const paint_ir::PaintExtensions& extensions);
SourceRenderResult<PaintCost> draw_text_cost(const PaintCost& style, const paint_ir::SharedPaintSource& source,
                                             const paint_ir::PaintExtensions& extensions);

SourceRenderResult<PaintCost> add_paint_cost(const PaintCost& a, const PaintCost& b);
// As add_paint_cost, an overflow of the command count reading "geometry_command_limit".
SourceRenderResult<PaintCost> add_geometry_cost(const PaintCost& a, const PaintCost& b);

// A sum of UTF-16 units that stays within the document's limit.
SourceRenderResult<std::uint64_t> add_units(std::uint64_t a, std::uint64_t b);

}  // namespace norvex::schematic
