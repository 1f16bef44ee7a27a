/*
 * Turns a brush into the fill text that a shape writer places inside its element. A solid brush
 * needs nothing but its colour, while gradient and pattern brushes first write a definition
 * through the writer state under a new id and then return a fill that refers to it. The points,
 * colours, ranges and resources of a brush are checked before an id is requested, and its numbers
 * are turned to text before the definition is written. The definition therefore goes out in one
 * call, after which only the short reference remains to be built.
 */
#include "schematic/svg/primitives/svg_paint_attributes.hpp"

#include <cmath>

#include "core/overloaded.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

namespace {

// The opacity attribute is left out when alpha is ff, since SVG's default is 1: "#ff0000ff" gives
// fill="#ff0000", and "#ff000080" adds fill-opacity="0.5019607843137255". `split->rgb` is a view,
// so the colour text has to stay alive until the result is formatted.
SvgRenderResult<std::string> solid_attributes(const std::string& colour, std::uint64_t command, std::uint64_t limit) {
  auto split = split_svg_colour(colour, command);
  if (!split) return platform::forward_error(split);
  if (split->opacity < 1) {
    auto opacity = svg_opacity_text(split->opacity, command);
    if (!opacity) return platform::forward_error(opacity);
    return format_limited(limit, {" fill=\"", split->rgb, "\" fill-opacity=\"", opacity->view(), "\""});
  }
  return format_limited(limit, {" fill=\"", split->rgb, "\""});
}

SvgRenderResult<std::string> gradient_attributes(SvgWriterState& state, const paint_ir::LinearGradientBrush& brush,
                                                 std::uint64_t command) {
  if (!is_finite_point(brush.start_mil) || !is_finite_point(brush.end_mil)) return svg_failure(SvgRenderError::InvalidPoint{command});
  auto c1 = split_svg_colour(brush.start_color, command);
  if (!c1) return platform::forward_error(c1);
  auto c2 = split_svg_colour(brush.end_color, command);
  if (!c2) return platform::forward_error(c2);
  // Requested after the points and colours have passed, so a brush refused for those takes no id.
  const std::string id = unique_paint_id(state, "gradient");
  auto x1 = svg_number_text(brush.start_mil[0], command);
  auto y1 = svg_number_text(brush.start_mil[1], command);
  auto x2 = svg_number_text(brush.end_mil[0], command);
  auto y2 = svg_number_text(brush.end_mil[1], command);
  auto a1 = svg_opacity_text(c1->opacity, command);
  auto a2 = svg_opacity_text(c2->opacity, command);
  // All six texts must exist before they are dereferenced below; when several fail, the first in
  // this order is reported.
  for (const auto* n : {&x1, &y1, &x2, &y2, &a1, &a2}) {
    if (!*n) return std::unexpected(n->error());
  }
  // With userSpaceOnUse the end points are read in the coordinate system of the shape being
  // filled, so the brush's own coordinates go in unscaled instead of as fractions of a bounding
  // box.
  auto written = write_limited(
      state, {"<linearGradient id=\"", id, "\" gradientUnits=\"userSpaceOnUse\" x1=\"", x1->view(), "\" y1=\"",
              y1->view(), "\" x2=\"", x2->view(), "\" y2=\"", y2->view(),
              "\" spreadMethod=\"pad\" color-interpolation=\"sRGB\"><stop offset=\"0\" stop-color=\"", c1->rgb,
              "\" stop-opacity=\"", a1->view(), "\"/><stop offset=\"1\" stop-color=\"", c2->rgb, "\" stop-opacity=\"",
              a2->view(), "\"/></linearGradient>"});
  if (!written) return platform::forward_error(written);
  return format_limited(state.limit, {" fill=\"url(#", id, ")\""});
}

SvgRenderResult<std::string> pattern_attributes(SvgWriterState& state, const paint_ir::PatternBrush& brush,
                                                std::uint64_t command) {
  // All six pairs have to be finite, including the export start, the export direction and the
  // source start, which the definition itself does not use.
  for (const auto* p : {&brush.export_from_mil, &brush.export_direction_mil, &brush.export_size_mil,
                        &brush.source_from_mil, &brush.source_to_mil, &brush.source_size_mil}) {
    if (!is_finite_point(*p)) return svg_failure(SvgRenderError::InvalidPoint{command});
  }
  // Sizes must be strictly positive, because SVG paints nothing for a pattern tile with a zero
  // side. Opacity may be exactly 0 or 1.
  if (!(brush.export_size_mil[0] > 0) || !(brush.export_size_mil[1] > 0) || !(brush.source_size_mil[0] > 0) ||
      !(brush.source_size_mil[1] > 0) || !std::isfinite(brush.source_slope_degree) || !std::isfinite(brush.opacity) ||
      brush.opacity < 0 || brush.opacity > 1) {
    return svg_failure(SvgRenderError::InvalidGeometry{command});
  }
  // The source resource is needed by its symbol id, which the `use` element names; the export
  // resource just has to be known. This error carries no command index.
  const auto symbol = state.symbols.find(brush.source_resource_id);
  if (symbol == state.symbols.end() || !state.resources.contains(brush.export_resource_id)) {
    return svg_failure(SvgRenderError::InvalidResource{});
  }
  const std::string id = unique_paint_id(state, "pattern");
  auto x = svg_number_text(brush.source_to_mil[0], command);
  auto y = svg_number_text(brush.source_to_mil[1], command);
  auto w = svg_number_text(brush.source_size_mil[0], command);
  auto h = svg_number_text(brush.source_size_mil[1], command);
  auto r = svg_number_text(brush.source_slope_degree, command);
  auto o = svg_opacity_text(brush.opacity, command);
  for (const auto* n : {&x, &y, &w, &h, &r, &o}) {
    if (!*n) return std::unexpected(n->error());
  }
  // `source_to_mil` serves three times: as the corner of the tile, as the centre of its rotation
  // and as the corner of the image in it. All three must stay equal, or the image would shift
  // against its tile.
  auto written = write_limited(
      state, {"<pattern id=\"", id, "\" patternUnits=\"userSpaceOnUse\" x=\"", x->view(), "\" y=\"", y->view(),
              "\" width=\"", w->view(), "\" height=\"", h->view(), "\" patternTransform=\"rotate(", r->view(), " ",
              x->view(), " ", y->view(), ")\"><use href=\"#", symbol->second, "\" x=\"", x->view(), "\" y=\"",
              y->view(), "\" width=\"", w->view(), "\" height=\"", h->view(), "\" opacity=\"", o->view(),
              "\"/></pattern>"});
  if (!written) return platform::forward_error(written);
  return format_limited(state.limit, {" fill=\"url(#", id, ")\""});
}

}  // namespace

// A solid brush reads just the limit from the state; the other two can add a definition, so call
// this once for each element that is written.
SvgRenderResult<std::string> write_svg_paint_attributes(SvgWriterState& state, const paint_ir::Brush& brush,
                                                        std::uint64_t command) {
  return std::visit(core::Overloaded{
                        [&](const paint_ir::SolidBrush& b) { return solid_attributes(b.color, command, state.limit); },
                        [&](const paint_ir::RareBrush<paint_ir::LinearGradientBrush>& b) {
                          return gradient_attributes(state, *b, command);
                        },
                        [&](const paint_ir::RareBrush<paint_ir::PatternBrush>& b) {
                          return pattern_attributes(state, *b, command);
                        },
                    },
                    brush);
}

}  // namespace norvex::schematic::svg
