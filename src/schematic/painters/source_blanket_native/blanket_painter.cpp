/*
 * Turns a blanket record into an integer outline and a marker triangle, resolves its colours, and
 * emits the paint commands. Preparation copies the vertices, picks a marker square beside one of
 * them and derives both shapes from it; the result can be painted directly or carried through a
 * page plan and restored. Painting draws an optional fill, then the outline, then the marker.
 * Geometry stays in wrapping 32-bit native units until a command is built, when the points are
 * mapped to mils. Each command is priced before the sink is asked to take it.
 */
#include "schematic/painters/source_blanket_native/blanket_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using source_document::color_channel;

using V = sch::SchRecordVariant;

constexpr std::uint64_t kMostOutlinePoints = 16777216;

NativeIntPoint offset(NativeIntPoint p, std::int64_t dx, std::int64_t dy) {
  return NativeIntPoint{wrapping_add_i32(p.x, dx), wrapping_add_i32(p.y, dy)};
}
// Half a 32-bit sum, the sum wrapping as the native arithmetic does and the half truncated.

struct Candidate {
  BlanketMarkerSquare square;
  // Unique within one outline, since each vertex has four candidates: vertex 2 with candidate 3
  // gives 11. It settles ties in the sort.
  std::uint64_t order = 0;  // vertex * 4 + candidate
};

// The candidate squares at a vertex as (first corner, opposite corner) offsets.
constexpr std::array<std::array<std::int32_t, 4>, 4> kCandidates = {{
    {100000, -900000, 900000, -100000},
    {-100000, -900000, -900000, -100000},
    {-100000, 900000, -900000, 100000},
    {100000, 900000, 900000, 100000},
}};

// Overwrites the last two characters, so the base text must end in its two alpha digits. An alpha
// of 125 is 0x7d and writes "7d".
std::string alpha_color_text(std::uint32_t color, std::uint8_t alpha) {
  std::string text = native_color_to_rgba_hex(color);
  constexpr char kDigits[] = "0123456789abcdef";
  text[text.size() - 2] = kDigits[alpha >> 4];
  text[text.size() - 1] = kDigits[alpha & 0xF];
  return text;
}

paint_ir::PointList mapped(const SourceView& view, std::span<const NativeIntPoint> points) {
  paint_ir::PointList out;
  core::reserve_bounded(out, points.size());
  for (const NativeIntPoint& p : points) {
    const MilPoint mil = view.frame.map_point_mil_unchecked(p.x, p.y);
    out.push_back({mil.x, mil.y});
  }
  return out;
}

SourceRenderResult<void> push_blanket_polygon(const SourceView& view, PaintSink& sink,
                                              std::span<const NativeIntPoint> points, paint_ir::FilledPaint paint) {
  if (points.size() <= 2) return {};
  auto style = filled_paint_cost(paint);
  if (!style) return platform::forward_error(style);
  auto cost = draw_polygons_cost(points.size(), *style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  // The builder moves the paint into the command, so the cost has to be worked out before this
  // point and the builder can run only once.
  return sink.emit(*cost, [&] {
    return paint_ir::PaintCommand{
        paint_ir::DrawPolygons{{mapped(view, points)}, std::move(paint), sink.current_group_source()}, {}};
  });
}

// Each side is a separate two-point command with its own cost. The stroke is copied because the
// caller uses it again for the next side.
SourceRenderResult<void> push_blanket_edge(const SourceView& view, PaintSink& sink, NativeIntPoint from,
                                           NativeIntPoint to, const paint_ir::Stroke& stroke) {
  auto style = stroke_cost(stroke);
  if (!style) return platform::forward_error(style);
  auto cost = draw_lines_cost(2, *style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    const std::array<NativeIntPoint, 2> ends{from, to};
    return paint_ir::PaintCommand{paint_ir::DrawLines{mapped(view, ends), stroke, sink.current_group_source()}, {}};
  });
}

}  // namespace

// Toggles `inside` for each edge that the ray crosses at or to the right of the point. A crossing
// strictly within an edge counts directly. A vertex on the ray is judged only by the edge that
// ends there, which looks ahead to see whether the outline goes on to the other side, so a vertex
// is not counted twice. An empty outline contains nothing.
bool blanket_contains(std::span<const NativeIntPoint> vertices, NativeIntPoint point) {
  const std::size_t n = vertices.size();
  if (n == 0) return false;
  const double tx = point.x;
  const double ty = point.y;
  bool inside = false;
  for (std::size_t j = 0; j < n; ++j) {
    const NativeIntPoint a = vertices[j];
    const NativeIntPoint b = vertices[(j + 1) % n];
    // A level edge would divide by zero below. The edge before it accounts for it by looking one
    // vertex further.
    if (a.y == b.y) continue;
    const double xj = a.x, yj = a.y, xk = b.x, yk = b.y;
    const double xc = xj + (ty - yj) * (xk - xj) / (yk - yj);
    if (xc < tx) continue;
    // The ray meets the edge's end vertex. Coming from below, the outline crosses only if the next
    // vertex is above, or is level and the one after is above; coming from above is the mirror
    // case. In the outline (0,0) (400,0) (400,400) (200,200) (0,400), the point (100,200) meets
    // the vertex (200,200), but both neighbours are at 400, so nothing toggles there.
    if (ty == yk) {
      const double next = vertices[(j + 2) % n].y;
      const double after = vertices[(j + 3) % n].y;
      if (yj < ty) {
        if (next > ty || (next == ty && after > ty)) inside = !inside;
      } else if (yj > ty) {
        if (next < ty || (next == ty && after < ty)) inside = !inside;
      }
      continue;
    }
    // At t = 0 the ray passes through the start vertex, which the preceding edges have to judge,
    // so both ends are left out.
    const double t = (ty - yj) / (yk - yj);
    if (t > 0 && t < 1) inside = !inside;
  }
  return inside;
}

// For a square from (0, 0) to (10000000, 10000000), the candidates with first-corner y 10900000
// come first and lie above the outline. Next, at y 9100000, the one at x -100000 has its centre to
// the left of the outline, and the one at x 100000 has its centre at (500000, 9500000) and wins.
// An empty outline, or a failed reservation, gives the zero square.
BlanketMarkerSquare blanket_marker_square(std::span<const NativeIntPoint> vertices) {
  // Testing the candidates in the winner's order and stopping at the first inside one gives the
  // same winner as testing all, and an ordinary blanket stops at once.
  std::vector<Candidate> candidates;
  if (!platform::try_reserve(candidates, std::uint64_t{vertices.size()} * 4)) return {};
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    for (std::size_t c = 0; c < kCandidates.size(); ++c) {
      const auto& d = kCandidates[c];
      candidates.push_back(Candidate{{offset(vertices[v], d[0], d[1]), offset(vertices[v], d[2], d[3])}, v * 4 + c});
    }
  }
  // Distinct orders leave no two candidates equal, so the winner does not depend on how the sort
  // treats ties.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) {
    if (l.square.first.y != r.square.first.y) return l.square.first.y > r.square.first.y;
    if (l.square.first.x != r.square.first.x) return l.square.first.x < r.square.first.x;
    return l.order > r.order;
  });
  for (const Candidate& candidate : candidates) {
    const NativeIntPoint centre{wrapping_half_sum_i32(candidate.square.first.x, candidate.square.opposite.x),
                                wrapping_half_sum_i32(candidate.square.first.y, candidate.square.opposite.y)};
    if (blanket_contains(vertices, centre)) return candidate.square;
  }
  return {};
}

SourceRenderResult<PreparedBlanket> prepare_blanket(const SourceDocument& document, const SourceView& view, Slot slot) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const sch::SchRecord* record = document.record(slot);
  const sch::BlanketRecord* blanket = record == nullptr ? nullptr : record->get_if<V::Blanket>();
  if (blanket == nullptr) return refuse_invalid_source("Blanket source kind differs");
  // The size is tested before any memory is reserved for the copy.
  if (blanket->vertices.size() > kMostOutlinePoints) return refuse_limit("canonical_byte_limit");
  std::vector<NativeIntPoint> vertices;
  if (!platform::try_reserve(vertices, blanket->vertices.size())) return refuse_limit("canonical_byte_limit");
  for (const auto& vertex : blanket->vertices) vertices.push_back(native_int_point(vertex));

  PreparedBlanket prepared;
  prepared.slot = slot;
  prepared.line_width = blanket->line_width;
  prepared.line_style = blanket->line_style.value;
  prepared.transparent = true;  // every blanket read from a file
  prepared.collapsed = blanket->collapsed.value;
  // The square has to be found before the vertices are moved into the outline below.
  const BlanketMarkerSquare square = blanket_marker_square(vertices);
  const NativeIntPoint a = square.first;
  const NativeIntPoint b = square.opposite;
  if (prepared.collapsed) {
    // Widens the square by 100000 when its first corner is the lower left: corners (100000,
    // 9100000) and (900000, 9900000) become (0, 9000000) and (1000000, 10000000).
    const std::int32_t x1 = wrapping_add_i32(a.x, -100000), x2 = wrapping_add_i32(b.x, 100000);
    const std::int32_t y1 = wrapping_add_i32(a.y, -100000), y2 = wrapping_add_i32(b.y, 100000);
    // Three of the four candidate kinds have their first corner to the right of or above the
    // opposite one, so the sides are put in order here.
    const std::int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const std::int32_t bottom = std::min(y1, y2), top = std::max(y1, y2);
    prepared.outline = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
  } else {
    prepared.outline = std::move(vertices);
  }
  const std::int32_t x_lo = std::min(a.x, b.x), x_hi = std::max(a.x, b.x);
  const std::int32_t y_lo = std::min(a.y, b.y), y_hi = std::max(a.y, b.y);
  const std::int32_t x_mid = wrapping_half_sum_i32(x_lo, x_hi);
  // A collapsed marker points down and an expanded one points up, with the tip 100000 short of the
  // far side. For a square spanning y 9100000 to 9900000 the tips are at 9200000 and 9800000.
  if (prepared.collapsed) {
    prepared.marker = {{{x_lo, y_hi}, {x_hi, y_hi}, {x_mid, wrapping_add_i32(y_lo, 100000)}}};
  } else {
    prepared.marker = {{{x_lo, y_lo}, {x_hi, y_lo}, {x_mid, wrapping_add_i32(y_hi, -100000)}}};
  }
  return prepared;
}

SourceRenderResult<std::vector<PreparedBlanket>> prepare_blankets(std::span<const Slot> order,
                                                                  const SourceDocument& document,
                                                                  const SourceView& view) {
  std::vector<PreparedBlanket> out;
  for (const Slot slot : order) {
    // Slots of other families are passed over without error, but a blanket that fails to prepare
    // ends the whole call and its error is returned.
    if (document.family_of(slot) != source_document::SourceFamily::Blanket) continue;
    auto prepared = prepare_blanket(document, view, slot);
    if (!prepared) return platform::forward_error(prepared);
    out.push_back(std::move(*prepared));
  }
  return out;
}

// Restores everything painting needs except the colours, which are passed to the painter
// separately.
PreparedBlanket prepared_from_plan(const BlanketPlan& plan) {
  PreparedBlanket prepared;
  prepared.slot = plan.slot;
  prepared.line_width = plan.line_width;
  prepared.line_style = plan.line_style;
  prepared.outline = plan.outline;
  prepared.marker = plan.marker;
  prepared.transparent = plan.translucent;
  prepared.collapsed = plan.collapsed;
  return prepared;
}

BlanketPlan blanket_plan(const PreparedBlanket& prepared, const sch::BlanketRecord& record) {
  BlanketPlan plan;
  plan.slot = prepared.slot;
  // A missing colour becomes 0 in the plan, whereas blanket_colors refuses the record.
  plan.line_color = record.graphical.color.value ? *record.graphical.color.value : 0;
  plan.area_color = record.graphical.area_color.value ? *record.graphical.area_color.value : 0;
  plan.line_width = prepared.line_width;
  plan.line_style = prepared.line_style;
  plan.outline = prepared.outline;
  plan.marker = prepared.marker;
  plan.translucent = prepared.transparent;
  plan.collapsed = prepared.collapsed;
  return plan;
}

SourceRenderResult<BlanketColors> blanket_colors(const SourceDocument& document, Slot slot, std::uint32_t sheet_area) {
  const sch::SchRecord* record = document.record(slot);
  const sch::BlanketRecord* blanket = record == nullptr ? nullptr : record->get_if<V::Blanket>();
  if (blanket == nullptr) return refuse_invalid_source("Blanket source differs");
  // Both colours are required before the mask is looked at, so a masked blanket that lacks one is
  // refused too, although its own colours would not be used.
  if (!blanket->graphical.color.value) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidOptions{"Blanket color unavailable"}});
  }
  if (!blanket->graphical.area_color.value) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidOptions{"Blanket area unavailable"}});
  }
  if (document.mask.is_masked(slot)) {
    const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, sheet_area);
    return BlanketColors{dimmed, dimmed, dimmed};
  }
  return BlanketColors{*blanket->graphical.color.value, *blanket->graphical.area_color.value, 0xFFFFFF};
}

SourceRenderResult<void> paint_blanket_fill(const SourceView& view, PaintSink& sink,
                                            std::span<const NativeIntPoint> outline, std::uint32_t fill_color,
                                            std::uint8_t alpha) {
  // Alternate filling follows the even-odd rule, the same notion of inside that blanket_contains
  // uses to place the marker.
  paint_ir::PolygonFill fill{solid_brush(alpha_color_text(fill_color, alpha)), paint_ir::PaintFillRule::Alternate};
  return push_blanket_polygon(view, sink, outline, std::move(fill));
}

// Works on each channel separately, starting from the smaller value and adding a fifth of the
// difference, so swapping the arguments changes nothing. Channels 0xFF and 0x00 differ by 255, and
// a fifth is 51, or 0x33. The result never exceeds the larger channel, so nothing carries into the
// next one.
std::uint32_t blanket_marker_color(std::uint32_t base, std::uint32_t outline) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = color_channel(base, shift);
    const int b = color_channel(outline, shift);
    const double moved = std::abs(a - b) * 0.2;
    double whole = std::floor(moved);
    const double rest = moved - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    out |= static_cast<std::uint32_t>(std::min(a, b) + static_cast<int>(whole)) << shift;
  }
  return out;
}

SourceRenderResult<void> paint_blanket(Slot slot, const SourceView& view, const PreparedBlanket& prepared,
                                       const BlanketColors& colors, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The slot is matched first and the document tested for null before it is asked for the kind, so
  // geometry prepared for another slot is never drawn here.
  if (prepared.slot != slot || view.document == nullptr || !view.document->is_kind(slot, V::Blanket)) {
    return refuse_invalid_source("prepared Blanket slot differs");
  }
  // prepare_blanket always sets `transparent`, so a blanket that comes straight from it gets no
  // fill in this pass.
  if (!prepared.transparent && !prepared.collapsed) {
    if (auto filled = paint_blanket_fill(view, sink, prepared.outline, colors.area, 255); !filled) return filled;
  }
  // Styles above 2 share the pen of style 2; lower values pass unchanged.
  const std::int64_t style = prepared.line_style >= 2 ? 2 : prepared.line_style;
  auto stroke = class_pen_stroke(slot, view.frame, native_color_to_rgba_hex(colors.line), prepared.line_width, style);
  if (!stroke) return platform::forward_error(stroke);
  const std::span<const NativeIntPoint> outline = prepared.outline;
  // A solid outline is one closed figure, which push_blanket_polygon drops at two points or fewer.
  // Other styles go side by side and still draw a two-point outline.
  if (prepared.line_style == 0) {
    if (auto drawn = push_blanket_polygon(view, sink, outline, paint_ir::StrokePaint{*stroke}); !drawn) return drawn;
  } else if (!outline.empty()) {
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      if (auto edge = push_blanket_edge(view, sink, outline[i], outline[i + 1], *stroke); !edge) return edge;
    }
    // The closing side runs from the first point to the last, not back from the last. With two
    // points it repeats the single side already drawn, giving two commands.
    if (auto closing = push_blanket_edge(view, sink, outline.front(), outline.back(), *stroke); !closing) return closing;
  }
  // The marker has its own pen of width 0 and style 0, whatever the blanket's line settings, and
  // is emitted last, after the outline.
  auto marker_stroke = class_pen_stroke(slot, view.frame,
                                        native_color_to_rgba_hex(blanket_marker_color(colors.third, colors.line)), 0, 0);
  if (!marker_stroke) return platform::forward_error(marker_stroke);
  return push_blanket_polygon(view, sink, prepared.marker, paint_ir::StrokePaint{std::move(*marker_stroke)});
}

}  // namespace norvex::schematic
