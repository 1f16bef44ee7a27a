/*
 * Turns one paint command into SVG markup appended to `out`. `write_svg_primitive` builds the
 * transform attribute once and hands the command to the function for its kind, which checks the
 * geometry before it writes. Stroked shapes pass through `resolve_svg_stroke_in`, which validates
 * the stroke and may widen it, and then go to the stroke expansion or, for suitable rectangles, to
 * a native element. Filled shapes get their attributes from the brush writer, which may add
 * definitions to the shared state. Failures from the stroke code carry no command index until
 * `from_stroke` or `stroke_error_to_svg` adds it. After a failure `out` may end in an unfinished
 * element, so its text counts only on success.
 */
#include "schematic/svg/primitives/svg_primitive.hpp"

#include <cmath>

#include "core/overloaded.hpp"
#include "platform/fallible_alloc.hpp"
#include "schematic/svg/primitives/svg_paint_attributes.hpp"
#include "schematic/svg/primitives/svg_text_element.hpp"
#include "schematic/svg/stroke/dash_layout.hpp"
#include "schematic/svg/stroke/stroke_expansion.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::svg {

using paint_ir::LineCap;

namespace {

// Bridges the two error types: stroke code reports a bare kind, and the command index is added
// here. A void result has no value to move out, hence the separate branch.
template <class T>
SvgRenderResult<T> from_stroke(StrokeResult<T> result, std::uint64_t command) {
  if (!result) return std::unexpected(stroke_error_to_svg(result.error(), command));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// Appends the pieces of an element written in place, the element alone held to the limit.
SvgRenderResult<void> push_element(std::string& out, std::uint64_t limit, std::initializer_list<std::string_view> pieces) {
  // The limit is turned into an absolute length: with 1000 bytes in `out` and a limit of 500, the
  // text may reach 1500. A refusal leaves `out` unchanged, as the pieces are appended together or
  // not at all.
  if (!push_pieces(out, room_after(out, limit), pieces)) return allocation_limit();
  return {};
}

// Needs at least two points. They are checked before the stroke, so a command with both at fault
// reports its point.
SvgRenderResult<void> draw_lines(SvgWriterState& state, const paint_ir::DrawLines& lines, std::string_view transform,
                                 std::uint64_t i, std::string& out) {
  auto points = paint_points(lines.points_mil, 2, i);
  if (!points) return platform::forward_error(points);
  // Must live as long as `stroke`, which points here when the stroke had to be widened. The other
  // stroked shapes follow the same pattern.
  paint_ir::Stroke widened;
  auto resolved = resolve_svg_stroke_in(state, lines.stroke, i, widened);
  if (!resolved) return platform::forward_error(resolved);
  const paint_ir::Stroke* stroke = *resolved;
  auto contour = polyline_contour(*points, false);
  if (!contour) return std::unexpected(stroke_error_to_svg(contour.error(), i));
  std::vector<StrokeContour> contours;
  contours.push_back(std::move(*contour));
  return from_stroke(expand_svg_stroke(contours, *stroke, transform, state, out), i);
}

SvgRenderResult<void> draw_arc(SvgWriterState& state, const paint_ir::DrawArc& arc, std::string_view transform,
                               std::uint64_t i, std::string& out) {
  if (!is_finite_point(arc.center_mil)) return svg_failure(SvgRenderError::InvalidPoint{i});
  // The negated comparisons refuse zero and negative sizes. The sweep may run either way, up to
  // one full turn.
  if (!all_finite({arc.width_mil, arc.height_mil, arc.start_degree, arc.sweep_degree}) || !(arc.width_mil > 0) ||
      !(arc.height_mil > 0) || std::fabs(arc.sweep_degree) > 360) {
    return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  paint_ir::Stroke widened;
  auto resolved = resolve_svg_stroke_in(state, arc.stroke, i, widened);
  if (!resolved) return platform::forward_error(resolved);
  const paint_ir::Stroke* stroke = *resolved;
  // Nothing to draw counts as success, but only after the stroke has been validated: an arc
  // without sweep still fails on a bad stroke.
  if (arc.sweep_degree == 0 || stroke->realized_width_mil == 0) return {};
  const SvgPoint centre{arc.center_mil[0], arc.center_mil[1]};
  // A full turn in either direction starts and ends at the same point, so it is written as a
  // closed ellipse; the start angle plays no part in it.
  if (std::fabs(arc.sweep_degree) == 360) {
    return from_stroke(write_ellipse_stroke(centre, arc.width_mil, arc.height_mil, *stroke, transform, state, out), i);
  }
  return from_stroke(write_arc_stroke(centre, arc, *stroke, transform, state, out), i);
}

SvgRenderResult<void> draw_polygons(SvgWriterState& state, const paint_ir::DrawPolygons& polygons,
                                    std::string_view transform, std::uint64_t i, std::string& out) {
  // Without figures the command succeeds at once, and neither its brush nor its stroke is looked
  // at.
  if (polygons.figures_mil.empty()) return {};
  std::vector<std::vector<SvgPoint>> figures;
  // Reserving up front turns a failed allocation into an error value and spares the later
  // push_back calls from growing the list.
  if (!platform::try_reserve(figures, polygons.figures_mil.size())) {
    return std::unexpected(SvgRenderError{SvgRenderError::AllocationLimit{}});
  }
  // Every figure must have three valid points before anything is written, so a bad last figure
  // leaves no trace of the earlier ones.
  for (const paint_ir::PointList& figure : polygons.figures_mil) {
    auto points = paint_points(figure, 3, i);
    if (!points) return platform::forward_error(points);
    figures.push_back(std::move(*points));
  }
  if (const auto* stroke_paint = std::get_if<paint_ir::StrokePaint>(&polygons.paint)) {
    paint_ir::Stroke widened;
    auto resolved = resolve_svg_stroke_in(state, stroke_paint->stroke, i, widened);
    if (!resolved) return platform::forward_error(resolved);
    const paint_ir::Stroke* stroke = *resolved;
    return from_stroke(stroke_svg_figures(figures, *stroke, transform, state, out), i);
  }
  // std::get throws if the paint holds another alternative, so a new kind of polygon paint needs
  // its own branch above this line.
  const auto& fill = std::get<paint_ir::PolygonFill>(polygons.paint);
  auto attributes = write_svg_paint_attributes(state, fill.brush, i);
  if (!attributes) return platform::forward_error(attributes);
  // Any rule other than Winding is written as evenodd.
  const std::string_view rule = fill.fill_rule == paint_ir::PaintFillRule::Winding ? "nonzero" : "evenodd";
  // The points or the path data are written in place after the element's opening: they alone
  // are held to the limit, then the whole element.
  const std::uint64_t element_room = room_after(out, state.limit);
  // Several figures share one path because the fill rule works across the subpaths of a single
  // element; as separate polygons, an inner figure could not cut a hole in an outer one.
  if (figures.size() == 1) {
    if (!push_pieces(out, element_room, {"<polygon points=\""})) return allocation_limit();
    if (auto points = push_svg_point_list(out, figures.front(), i, state.limit); !points) return points;
  } else {
    if (!push_pieces(out, element_room, {"<path d=\""})) return allocation_limit();
    // Taken once before the loop, so all figures together share one limit. With a limit of 100 and
    // 40 bytes in `out`, the element may reach 140; after the nine bytes of the opening the data
    // may reach 149, and the closing pieces are held to 140 again.
    const std::uint64_t data_room = room_after(out, state.limit);
    for (const auto& figure : figures) {
      // A triangle comes out as "M 0,0 L 4,0 L 4,3 Z ", with the trailing space separating it from
      // the next figure's "M ".
      for (std::size_t k = 0; k < figure.size(); ++k) {
        auto x = svg_number_text(figure[k].x, i);
        if (!x) return platform::forward_error(x);
        auto y = svg_number_text(figure[k].y, i);
        if (!y) return platform::forward_error(y);
        if (!push_pieces(out, data_room, {k == 0 ? "M " : " L ", x->view(), ",", y->view()})) return allocation_limit();
      }
      if (!push_pieces(out, data_room, {" Z "})) return allocation_limit();
    }
  }
  // The attributes and the transform bring their own leading space, and the transform is empty for
  // the identity, so no separators are added here.
  if (!push_pieces(out, element_room, {"\"", *attributes, " fill-rule=\"", rule, "\"", transform, "/>"})) {
    return allocation_limit();
  }
  return {};
}

SvgRenderResult<void> draw_ellipse(SvgWriterState& state, const paint_ir::DrawEllipse& ellipse,
                                   std::string_view transform, std::uint64_t i, std::string& out) {
  if (!is_finite_point(ellipse.center_mil)) return svg_failure(SvgRenderError::InvalidPoint{i});
  if (!all_finite({ellipse.width_mil, ellipse.height_mil}) || !(ellipse.width_mil > 0) || !(ellipse.height_mil > 0)) {
    return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  const SvgPoint centre{ellipse.center_mil[0], ellipse.center_mil[1]};
  if (const auto* stroke_paint = std::get_if<paint_ir::StrokePaint>(&ellipse.paint)) {
    paint_ir::Stroke widened;
    auto resolved = resolve_svg_stroke_in(state, stroke_paint->stroke, i, widened);
    if (!resolved) return platform::forward_error(resolved);
    const paint_ir::Stroke* stroke = *resolved;
    return from_stroke(
        write_ellipse_stroke(centre, ellipse.width_mil, ellipse.height_mil, *stroke, transform, state, out), i);
  }
  const double rx = ellipse.width_mil * 0.5;
  const double ry = ellipse.height_mil * 0.5;
  // A positive width can still halve to zero: the smallest positive double does. That is reported
  // as a derived radius, apart from the plain geometry error.
  if (rx == 0 || ry == 0 || std::isinf(rx) || std::isinf(ry)) return svg_failure(SvgRenderError::DerivedRadius{i});
  auto cx = svg_number_text(centre.x, i);
  auto cy = svg_number_text(centre.y, i);
  auto rxt = svg_number_text(rx, i);
  auto ryt = svg_number_text(ry, i);
  for (const auto* n : {&cx, &cy, &rxt, &ryt}) {
    if (!*n) return std::unexpected(n->error());
  }
  // Comes after the number texts, because a gradient or pattern brush writes a definition: a
  // number that fails leaves no unused definition behind.
  auto attributes = write_svg_paint_attributes(state, std::get<paint_ir::FillPaint>(ellipse.paint).brush, i);
  if (!attributes) return platform::forward_error(attributes);
  return push_element(out, state.limit, {"<ellipse cx=\"", cx->view(), "\" cy=\"", cy->view(), "\" rx=\"", rxt->view(),
                                         "\" ry=\"", ryt->view(), "\"", *attributes, transform, "/>"});
}

// The workspace background of a sheet: a gradient rectangle covering the page in the
// background group is written as its first colour.
bool is_workspace_background(const SvgWriterState& state, const paint_ir::Brush& brush, double x0, double y0,
                             double x1, double y1, double rx, double ry) {
  const auto kind = state.document.source_kind;
  if (kind != paint_ir::PaintSourceKind::Schdoc && kind != paint_ir::PaintSourceKind::PhysicalPage) return false;
  // The innermost open group decides. The empty test must come first, since back() on an empty
  // list is undefined.
  if (state.groups.empty() || state.groups.back().role != paint_ir::PaintGroupKind::Background) return false;
  const auto* gradient = std::get_if<paint_ir::RareBrush<paint_ir::LinearGradientBrush>>(&brush);
  // Compared as exact texts: lower case and with full alpha. The same colours in upper case do not
  // match and are written as an ordinary gradient.
  if (gradient == nullptr || (*gradient)->start_color != "#e3e3e3ff" || (*gradient)->end_color != "#c1c1c1ff") {
    return false;
  }
  if (rx != 0 || ry != 0) return false;
  const auto& viewport = state.document.viewport_mil;
  if (!viewport || viewport->size() != 4) return false;
  // The rectangle may be larger than the page but not smaller: for a viewport of 0 0 1000 800, a
  // right edge of 1000 or 1200 matches and 999 does not.
  return x0 <= (*viewport)[0] && y0 <= (*viewport)[1] && x1 >= (*viewport)[2] && y1 >= (*viewport)[3];
}

// Three ways lead out of here: a fill becomes a `rect` element, a stroke that SVG can draw itself
// becomes a `rect` with stroke attributes, and the remaining strokes are expanded from the
// outline, either as four corners or as sides and quarter arcs.
SvgRenderResult<void> draw_rounded_rectangle(SvgWriterState& state, const paint_ir::DrawRoundedRectangle& rect,
                                             std::string_view transform, std::uint64_t i, std::string& out) {
  const auto& r = rect.rect_mil;
  // The count is tested first because the elements are indexed in the same condition.
  if (r.size() != 4 || !all_finite({r[0], r[1], r[2], r[3]})) return svg_failure(SvgRenderError::InvalidPoint{i});
  const double x0 = r[0];
  const double y0 = r[1];
  const double x1 = r[2];
  const double y1 = r[3];
  // Equal edges pass, so a rectangle may have no width or height.
  if (!(x0 <= x1) || !(y0 <= y1)) return svg_failure(SvgRenderError::InvalidGeometry{i});
  const double rx = rect.radius_x_mil;
  const double ry = rect.radius_y_mil;
  if (!all_finite({rx, ry}) || rx < 0 || ry < 0) return svg_failure(SvgRenderError::InvalidGeometry{i});
  const double w = x1 - x0;
  const double h = y1 - y0;
  // The radii, when both are drawn, and the box as the element writes them; every value here is
  // finite, so only the limit can refuse their text, and that is the element's own limit.
  struct RectTexts {
    // True when both radii are positive; with one of them zero the corners are square and neither
    // radius is written.
    bool rounded = false;
    SvgNumberText rx, ry;
    std::array<SvgNumberText, 4> box;
  };
  auto rect_texts = [&]() -> SvgRenderResult<RectTexts> {
    // Hides the outer `out`: inside this lambda the name means the texts, not the markup.
    RectTexts out;
    out.rounded = rx > 0 && ry > 0;
    if (out.rounded) {
      auto rxt = svg_number_text(rx, i);
      if (!rxt) return platform::forward_error(rxt);
      auto ryt = svg_number_text(ry, i);
      if (!ryt) return platform::forward_error(ryt);
      out.rx = *rxt;
      out.ry = *ryt;
    }
    const double values[4] = {x0, y0, w, h};
    for (int k = 0; k < 4; ++k) {
      auto n = svg_number_text(values[k], i);
      if (!n) return platform::forward_error(n);
      out.box[k] = *n;
    }
    return out;
  };
  // Unset radius texts are empty, so a square rectangle drops all five radius pieces without a
  // second layout. With radii 5 and 3 they add rx="5" ry="3".
  auto push_rect = [&](const RectTexts& t, std::string_view attributes) {
    return push_element(out, state.limit,
                        {"<rect x=\"", t.box[0].view(), "\" y=\"", t.box[1].view(), "\" width=\"", t.box[2].view(),
                         "\" height=\"", t.box[3].view(), "\"", t.rounded ? " rx=\"" : "", t.rx.view(),
                         t.rounded ? "\" ry=\"" : "", t.ry.view(), t.rounded ? "\"" : "", attributes, transform, "/>"});
  };
  if (const auto* fill = std::get_if<paint_ir::FillPaint>(&rect.paint)) {
    std::string attributes;
    if (is_workspace_background(state, fill->brush, x0, y0, x1, y1, rx, ry)) {
      // A plain colour needs no definition and no paint id, unlike the gradient it stands in for.
      attributes = " fill=\"#e3e3e3\"";
    } else {
      auto written = write_svg_paint_attributes(state, fill->brush, i);
      if (!written) return platform::forward_error(written);
      attributes = std::move(*written);
    }
    auto texts = rect_texts();
    if (!texts) return platform::forward_error(texts);
    return push_rect(*texts, attributes);
  }
  paint_ir::Stroke widened;
  auto resolved = resolve_svg_stroke_in(state, std::get<paint_ir::StrokePaint>(rect.paint).stroke, i, widened);
  if (!resolved) return platform::forward_error(resolved);
  const paint_ir::Stroke* stroke = *resolved;
  bool zero_dash = false;
  for (double v : stroke->dash_values) zero_dash = zero_dash || v == 0;
  // SVG has no triangle cap, and it reduces radii beyond half a side: on a width of 10, an rx of 6
  // would be drawn as 5. Such strokes are expanded instead, as are dash lists with a zero entry
  // and strokes without width.
  const bool native = (!is_dashed(*stroke) || (stroke->dash_cap != LineCap::Triangle && !zero_dash)) &&
                      stroke->realized_width_mil > 0 && rx <= w * 0.5 && ry <= h * 0.5;
  if (native) {
    // The perimeter of the box, 300 for 100 by 50, is never less than that of the rounded outline,
    // so the dash budget is checked against an upper bound. The sum can overflow for very large
    // sides.
    const double perimeter = 2 * (w + h);
    if (!std::isfinite(perimeter)) return svg_failure(SvgRenderError::DerivedValue{i});
    if (auto ok = from_stroke(check_dash_budget(state, perimeter, *stroke), i); !ok) return platform::forward_error(ok);
    auto texts = rect_texts();
    if (!texts) return platform::forward_error(texts);
    auto attributes = from_stroke(shape_stroke_attributes(*stroke, true, rx == 0 && ry == 0, state.limit), i);
    if (!attributes) return platform::forward_error(attributes);
    // Remembered so that the bytes of this element alone are counted, once it has been written in
    // full.
    const std::size_t start = out.size();
    if (auto pushed = push_rect(*texts, *attributes); !pushed) return pushed;
    return from_stroke(count_stroke_bytes(state, out.size() - start), i);
  }
  // One zero radius is enough for square corners, so the outline is just the four corner points in
  // order around the box.
  if (rx == 0 || ry == 0) {
    const std::vector<std::vector<SvgPoint>> figure = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    return from_stroke(stroke_svg_figures(figure, *stroke, transform, state, out), i);
  }
  std::vector<StrokeSegment> pieces;
  // Both helpers append to `pieces`, so the order of the calls below is the order of the outline.
  auto line = [&](SvgPoint a, SvgPoint b) -> SvgRenderResult<void> {
    // A side the corners use up whole (a circle drawn as a rounded square) has no length: the
    // corner arcs meet and the side adds nothing to the outline.
    if (a.x == b.x && a.y == b.y) return {};
    auto segment = line_segment(a, b);
    if (!segment) return std::unexpected(stroke_error_to_svg(segment.error(), i));
    pieces.push_back(*segment);
    return {};
  };
  auto quarter = [&](SvgPoint centre, double start) -> SvgRenderResult<void> {
    auto arc = arc_segment(centre, rx, ry, start, 90, state);
    if (!arc) return std::unexpected(stroke_error_to_svg(arc.error(), i));
    pieces.push_back(*arc);
    return {};
  };
  // Each piece must start where the one before it ended. For a box of 0 0 100 50 with radii 10,
  // the top side runs from 10,0 to 90,0, the arc around 90,10 starts there at -90 degrees and ends
  // at 100,10, and the right side goes on from that point.
  if (auto ok = line({x0 + rx, y0}, {x1 - rx, y0}); !ok) return platform::forward_error(ok);
  if (auto ok = quarter({x1 - rx, y0 + ry}, -90); !ok) return platform::forward_error(ok);
  if (auto ok = line({x1, y0 + ry}, {x1, y1 - ry}); !ok) return platform::forward_error(ok);
  if (auto ok = quarter({x1 - rx, y1 - ry}, 0); !ok) return platform::forward_error(ok);
  if (auto ok = line({x1 - rx, y1}, {x0 + rx, y1}); !ok) return platform::forward_error(ok);
  if (auto ok = quarter({x0 + rx, y1 - ry}, 90); !ok) return platform::forward_error(ok);
  if (auto ok = line({x0, y1 - ry}, {x0, y0 + ry}); !ok) return platform::forward_error(ok);
  // Ends at (x0 + rx, y0), where the top side began, which closes the outline.
  if (auto ok = quarter({x0 + rx, y0 + ry}, 180); !ok) return platform::forward_error(ok);
  auto contour = build_stroke_contour(std::move(pieces), true);
  if (!contour) return std::unexpected(stroke_error_to_svg(contour.error(), i));
  std::vector<StrokeContour> contours;
  contours.push_back(std::move(*contour));
  return from_stroke(expand_svg_stroke(contours, *stroke, transform, state, out), i);
}

// Takes no transform text, as it combines the state's matrix with a flip of its own.
SvgRenderResult<void> draw_image(SvgWriterState& state, const paint_ir::DrawImage& image, std::uint64_t i,
                                 std::string& out) {
  const auto resource = state.resources.find(image.resource_id);
  const auto symbol = state.symbols.find(image.resource_id);
  // Both entries are needed: the resource gives the pixel size and the symbol gives the id to
  // refer to.
  if (resource == state.resources.end() || symbol == state.symbols.end()) {
    return svg_failure(SvgRenderError::InvalidResource{});
  }
  const auto& d = image.destination_mil;
  if (d.size() != 4 || !all_finite({d[0], d[1], d[2], d[3]})) return svg_failure(SvgRenderError::InvalidPoint{i});
  if (!(d[0] <= d[2]) || !(d[1] <= d[3])) return svg_failure(SvgRenderError::InvalidGeometry{i});
  const auto& s = image.source_pixel;
  if (s.size() != 4 || !all_finite({s[0], s[1], s[2], s[3]})) return svg_failure(SvgRenderError::InvalidPoint{i});
  if (!(s[0] <= s[2]) || !(s[1] <= s[3])) return svg_failure(SvgRenderError::InvalidGeometry{i});
  const auto& r = *resource->second;
  // Boxes without area, let through by the checks above, are refused here. The source box must
  // also lie within the image's pixels, its far edges being allowed to touch the full width and
  // height.
  if (!(d[0] < d[2]) || !(d[1] < d[3]) || !(s[0] < s[2]) || !(s[1] < s[3]) || !std::isfinite(image.opacity) ||
      image.opacity < 0 || image.opacity > 1 || s[0] < 0 || s[1] < 0 || s[2] > static_cast<double>(r.width_px) ||
      s[3] > static_cast<double>(r.height_px)) {
    return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  // Together with scale(1 -1) this maps y to d[1] + d[3] - y, which turns the image over within
  // its own box: for edges 10 and 30, y = 10 goes to 30 and y = 30 to 10.
  auto flip_y = svg_number_text(d[1] + d[3], i);
  if (!flip_y) return platform::forward_error(flip_y);
  // The state's matrix is written first and so applies last, after the flip in the command's own
  // coordinates.
  auto group_transform = prefix_transform(state.transform,
                                          std::string("translate(0 ") + std::string(flip_y->view()) + ") scale(1 -1)", i);
  if (!group_transform) return platform::forward_error(group_transform);
  std::array<SvgNumberText, 8> n;
  // The first four place the inner `svg`, the last four are its viewBox. A source box of 16 0 32
  // 16 gives "16 0 16 16", which is stretched over the destination while the hidden overflow cuts
  // off the rest of the image.
  const double values[8] = {d[0], d[1], d[2] - d[0], d[3] - d[1], s[0], s[1], s[2] - s[0], s[3] - s[1]};
  for (int k = 0; k < 8; ++k) {
    auto text = svg_number_text(values[k], i);
    if (!text) return platform::forward_error(text);
    n[k] = *text;
  }
  auto opacity = svg_opacity_text(image.opacity, i);
  if (!opacity) return platform::forward_error(opacity);
  // The image is drawn at its full pixel size, so that one viewBox unit is one pixel and the
  // source box selects the right part.
  const std::string width = std::to_string(r.width_px);
  const std::string height = std::to_string(r.height_px);
  return push_element(out, state.limit,
                      {"<g transform=\"", *group_transform, "\"><svg x=\"", n[0].view(), "\" y=\"", n[1].view(),
                         "\" width=\"", n[2].view(), "\" height=\"", n[3].view(), "\" viewBox=\"", n[4].view(), " ",
                         n[5].view(), " ", n[6].view(), " ", n[7].view(),
                         "\" preserveAspectRatio=\"none\" overflow=\"hidden\"><use href=\"#", symbol->second,
                         "\" width=\"", width, "\" height=\"", height, "\" opacity=\"", opacity->view(),
                         "\"/></svg></g>"});
}

}  // namespace

// Reports a bare stroke error; a caller that knows the command index has to add it, as the shape
// functions here do with `from_stroke`.
StrokeResult<void> stroke_svg_figures(const std::vector<std::vector<SvgPoint>>& figures, const paint_ir::Stroke& stroke,
                                      std::string_view extra, SvgWriterState& state, std::string& out) {
  auto contours = convert_figures(figures);
  if (!contours) return platform::forward_error(contours);
  return expand_svg_stroke(*contours, stroke, extra, state, out);
}

// Returns a pointer to the given stroke or to `widened`, so both must outlive its use. `widened`
// is written just when the width changes.
SvgRenderResult<const paint_ir::Stroke*> resolve_svg_stroke_in(const SvgWriterState& state,
                                                               const paint_ir::Stroke& stroke, std::uint64_t i,
                                                               paint_ir::Stroke& widened) {
  // Called for its check alone; the split colour is dropped.
  if (auto written = split_svg_colour(stroke.color, i); !written) return platform::forward_error(written);
  if (!all_finite({stroke.transformed_width_mil, stroke.realized_width_mil, stroke.device_pixels_per_mil,
                   stroke.miter_limit, stroke.dash_offset}) ||
      stroke.transformed_width_mil < 0 || stroke.realized_width_mil < 0 || !(stroke.device_pixels_per_mil > 0) ||
      !(stroke.miter_limit > 0)) {
    return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  const auto& dashes = stroke.dash_values;
  for (double v : dashes) {
    if (!std::isfinite(v) || v < 0) return svg_failure(SvgRenderError::InvalidGeometry{i});
  }
  // Dashes come in pairs, and a pair may not be zero twice, since it would cover no length. {4, 2,
  // 0, 3} passes, {4, 2, 0, 0} and {4, 2, 1} are refused.
  if (!dashes.empty()) {
    bool any_non_zero = false;
    for (double v : dashes) any_non_zero = any_non_zero || v != 0;
    if (dashes.size() % 2 != 0 || !any_non_zero) return svg_failure(SvgRenderError::InvalidGeometry{i});
    for (std::size_t k = 0; k + 1 < dashes.size(); k += 2) {
      if (dashes[k] == 0 && dashes[k + 1] == 0) return svg_failure(SvgRenderError::InvalidGeometry{i});
    }
  }
  if (!stroke.minimum_device_width_px) return &stroke;
  const double m = *stroke.minimum_device_width_px;
  if (!std::isfinite(m) || !(m > 0)) return svg_failure(SvgRenderError::InvalidGeometry{i});
  const auto& t = state.transform;
  // The root of the determinant is the mean scale of the matrix, and its absolute value keeps
  // mirrored matrices usable. With a scale of 2 both ways and a page scale of 3, s is 6, so a
  // minimum of 3 pixels needs a width of 0.5: a stroke of 0.2 is widened to that and one of 0.8
  // stays.
  const double det = t[0] * t[3] - t[1] * t[2];
  const double s = std::sqrt(std::fabs(det)) * state.page_scale;
  if (!std::isfinite(det) || !std::isfinite(s)) return svg_failure(SvgRenderError::DerivedValue{i});
  // A matrix that flattens everything has no scale to divide by, so the stroke keeps its width.
  if (s <= 0) return &stroke;
  const double w = m / s;
  const double width = std::isnan(w) ? stroke.realized_width_mil : std::max(w, stroke.realized_width_mil);
  // A very small scale can push m / s to infinity.
  if (!std::isfinite(width)) return svg_failure(SvgRenderError::DerivedValue{i});
  if (width == stroke.realized_width_mil) return &stroke;
  // Copied for a real change of width only; colour, dashes and the other fields stay as they were.
  widened = stroke;
  widened.realized_width_mil = width;
  return &widened;
}

// `index` is used for error reports and does not affect the markup. Text and images read the
// matrix from the state, while the other shapes receive the finished attribute.
SvgRenderResult<void> write_svg_primitive(SvgWriterState& state, const paint_ir::PaintCommand& command,
                                          std::uint64_t index, std::string& out) {
  std::string transform;
  if (is_non_identity(state.transform)) {
    auto matrix = svg_matrix_text(state.transform, index);
    if (!matrix) return platform::forward_error(matrix);
    // The leading space lets the shape functions append this text as it stands, and for the
    // identity it stays empty. A matrix that has no text fails here, before any shape is written.
    transform = " transform=\"" + *matrix + "\"";
  }
  // The last, generic handler takes every kind without a handler of its own, so a new command kind
  // still compiles and is refused at run time with its index.
  return std::visit(
      core::Overloaded{
          [&](const paint_ir::DrawLines& c) { return draw_lines(state, c, transform, index, out); },
          [&](const paint_ir::DrawArc& c) { return draw_arc(state, c, transform, index, out); },
          [&](const paint_ir::DrawEllipse& c) { return draw_ellipse(state, c, transform, index, out); },
          [&](const paint_ir::DrawPolygons& c) { return draw_polygons(state, c, transform, index, out); },
          [&](const paint_ir::DrawRoundedRectangle& c) {
            return draw_rounded_rectangle(state, c, transform, index, out);
          },
          [&](const paint_ir::DrawImage& c) { return draw_image(state, c, index, out); },
          [&](const paint_ir::DrawText& c) { return write_svg_text_element(state, c, command.extensions, index, out); },
          [&](const auto&) -> SvgRenderResult<void> { return svg_failure(SvgRenderError::UnsupportedCommand{index}); },
      },
      command.kind);
}

}  // namespace norvex::schematic::svg
