/*
 * Builds sheet entry outlines as integer point lists, paints them, and derives entry colours.
 * sheet_entry_outline lays a shape along +x from the origin, with block_entry_outline and
 * rounded_arrowhead_outline supplying two of its three families, then turns and moves it onto the
 * connection point according to side. emit_sheet_entry_shape maps finished points through the
 * view's frame and emits a fill and then a stroke. The colour functions are independent of the
 * geometry.
 */
#include "schematic/painters/source_sheet_entry_geometry/sheet_entry_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/fallible_alloc.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using source_document::color_channel;

using P = NativeIntPoint;

// One start point, 181 arc points, the tip and 183 mirrored points: 1 + 181 + 1 + 183.
constexpr std::size_t kArrowheadPoints = 366;

std::size_t copy_points(std::initializer_list<P> points, std::span<P> out) {
  std::size_t n = 0;
  for (const P& p : points) out[n++] = p;
  return n;
}

std::string color_text(std::uint32_t r, std::uint32_t g, std::uint32_t b, const char* alpha) {
  // Seven characters for #rrggbb, two for alpha, and the terminator.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%s", r & 0xFF, g & 0xFF, b & 0xFF, alpha);
  return text;
}

// Folds styles 4 to 7 onto 0, 2, 1 and 3. When side is above 1, styles 1 and 2 also trade places,
// while 5 and 6 map the same on every side. Values outside 0 to 7 pass through and reach the
// default shapes.
std::int64_t normalized_style(std::int64_t side, std::int64_t s) {
  if (side > 1) {
    switch (s) {
      case 1: return 2;
      case 2: return 1;
      case 4: return 0;
      case 5: return 2;
      case 6: return 1;
      case 7: return 3;
      default: return s;
    }
  }
  switch (s) {
    case 4: return 0;
    case 5: return 2;
    case 6: return 1;
    case 7: return 3;
    default: return s;
  }
}

}  // namespace

std::size_t rounded_arrowhead_outline(std::span<NativeIntPoint> out) {
  out[0] = {17158, 100000};
  for (int b = 180; b >= 0; --b) {
    // theta falls from 225 to 45 degrees on a circle of radius 100000 centred at (-41421, 300000).
    // At b = 180 the cosine term is -70710, giving (-112131, 229290) in out[1]; b = 0 fills
    // out[181].
    const double theta = ((static_cast<double>(b) / 180) * 3.141592653589793 + 1.5707963267948966) + -0.7853981633974483;
    out[static_cast<std::size_t>(181 - b)] = {wrapping_sub_i32(saturating_i32(std::cos(theta) * 100000), 41421),
                                              wrapping_add_i32(saturating_i32(std::sin(theta) * 100000), 300000)};
  }
  out[182] = {400000, 0};
  // Reflects the first half across the x axis in reverse order, so the outline runs back toward
  // its start. Index 183 copies 182, which doubles the tip, and 365 copies 0.
  for (std::size_t i = 183; i < kArrowheadPoints; ++i) {
    const P& mirror = out[365 - i];
    out[i] = {mirror.x, wrapping_sub_i32(0, mirror.y)};
  }
  return kArrowheadPoints;
}

std::size_t block_entry_outline(std::int64_t s, bool tail, std::span<NativeIntPoint> out) {
  if (tail) {
    switch (s) {
      case 1: return copy_points({{1500000, 400000}, {1100000, 0}, {1500000, -400000}, {400000, -400000}, {0, 0}, {400000, 400000}}, out);
      case 2: return copy_points({{1100000, 400000}, {1500000, 0}, {1100000, -400000}, {0, -400000}, {400000, 0}, {0, 400000}}, out);
      // Style 3 is pointed at both ends, with no flat end to notch, so it shares the shape used
      // without a tail.
      case 3: break;
      default: return copy_points({{1500000, 400000}, {1100000, 0}, {1500000, -400000}, {0, -400000}, {400000, 0}, {0, 400000}}, out);
    }
  }
  switch (s) {
    case 1: return copy_points({{1500000, 400000}, {1500000, -400000}, {400000, -400000}, {0, 0}, {400000, 400000}}, out);
    case 2: return copy_points({{1100000, 400000}, {1500000, 0}, {1100000, -400000}, {0, -400000}, {0, 400000}}, out);
    case 3: return copy_points({{1100000, 400000}, {1500000, 0}, {1100000, -400000}, {400000, -400000}, {0, 0}, {400000, 400000}}, out);
    default: return copy_points({{1500000, 400000}, {1500000, -400000}, {0, -400000}, {0, 400000}}, out);
  }
}

std::size_t sheet_entry_outline(std::int64_t arrow_kind, std::int64_t side, NativeIntPoint c, std::int64_t arrow_style,
                                SheetEntryOutline& out) {
  const std::int64_t s = normalized_style(side, arrow_style);
  std::size_t n = 0;
  std::int32_t length = 0;
  const std::span<P> all(out);
  switch (arrow_kind) {
    case 1:
      switch (s) {
        case 1: n = copy_points({{400000, 400000}, {400000, -400000}, {400000, -400000}, {0, 0}, {400000, 400000}}, all), length = 400000; break;
        case 2: n = copy_points({{0, -400000}, {0, 400000}, {400000, 0}, {0, -400000}, {0, -400000}, {0, 400000}}, all), length = 400000; break;
        case 3:
          n = copy_points({{400000, -400000}, {400000, 400000}, {800000, 0}, {400000, -400000}, {400000, -400000}, {0, 0}, {400000, 400000}}, all);
          length = 800000;
          break;
        default: n = copy_points({{800000, 400000}, {800000, -400000}, {0, -400000}, {0, 400000}}, all), length = 800000; break;
      }
      break;
    case 2: {
      length = 1200000;
      std::array<P, kArrowheadPoints> h{};
      rounded_arrowhead_outline(h);
      const auto tip_out = [&](std::size_t at) {  // H moved to the far end
        for (const P& p : h) out[at++] = {wrapping_add_i32(p.x, 800000), p.y};
        return at;
      };
      const auto tip_back = [&](std::size_t at) {  // H reversed and mirrored onto the origin end
        for (std::size_t i = h.size(); i-- > 0;) out[at++] = {wrapping_sub_i32(400000, h[i].x), h[i].y};
        return at;
      };
      switch (s) {
        case 1: n = copy_points({{1200000, 100000}, {1200000, -100000}}, all), n = tip_back(n); break;
        case 2: n = tip_out(0), out[n++] = {0, -100000}, out[n++] = {0, 100000}; break;
        // tip_out ends at (817158, -100000) and tip_back starts at (382842, -100000), so the two
        // heads are joined by a straight lower edge, and closing the figure adds the upper one.
        // This fills all 732 points of out.
        case 3: n = tip_back(tip_out(0)); break;
        default: n = copy_points({{1200000, 100000}, {1200000, -100000}, {0, -100000}, {0, 100000}}, all); break;
      }
      break;
    }
    default:
      n = block_entry_outline(s, arrow_kind == 3, all);
      length = 1500000;
      break;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const P p = out[i];
    // Sides 0 and 3 or more put the origin end on the connection point; 1 and 2 subtract length so
    // that the far end lands there. Sides 2 and up also make a quarter turn. With c at (0, 0) and
    // length 1500000, (1500000, 400000) goes to (0, 400000) on side 1 and to (-400000, 1500000) on
    // side 3. Negative sides act as 0.
    switch (side) {
      case 1: out[i] = {wrapping_add_i32(wrapping_sub_i32(c.x, length), p.x), wrapping_add_i32(c.y, p.y)}; break;
      case 2: out[i] = {wrapping_sub_i32(c.x, p.y), wrapping_add_i32(wrapping_sub_i32(c.y, length), p.x)}; break;
      case 0: out[i] = {wrapping_add_i32(c.x, p.x), wrapping_add_i32(c.y, p.y)}; break;
      default:
        if (side >= 3) {
          out[i] = {wrapping_sub_i32(c.x, p.y), wrapping_add_i32(c.y, p.x)};
        } else {
          out[i] = {wrapping_add_i32(c.x, p.x), wrapping_add_i32(c.y, p.y)};
        }
        break;
    }
  }
  return n;
}

// After mapping, trailing points equal to the first are removed, since a closed polygon needs no
// repeat of its start; the style 1 triangle ends that way.
SourceRenderResult<void> emit_sheet_entry_shape(Slot slot, const SourceView& view,
                                                std::span<const NativeIntPoint> points, const std::string& fill,
                                                const std::string& outline, PaintSink& sink) {
  const NativeShapeFrame& frame = view.frame;
  if (!frame.supports_widths()) return refuse_appearance(slot, "unsupported_native_shape_frame");
  auto widths = frame.map_pen_width(slot, 0);
  if (!widths) return platform::forward_error(widths);
  paint_ir::Stroke stroke = native_width_stroke(outline, *widths, frame.divisor);
  paint_ir::PointList mapped;
  if (!platform::try_reserve(mapped, points.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const P& p : points) {
    const DevicePoint device = frame.map_point_unchecked(p.x, p.y);
    if (!std::isfinite(device.x) || !std::isfinite(device.y)) {
      return refuse_appearance(slot, "nonfinite_derived_value");
    }
    const MilPoint mil = frame.device_to_mil(device);
    mapped.push_back({mil.x, mil.y});
  }
  while (mapped.size() > 1 && mapped.back() == mapped.front()) mapped.pop_back();
  // The stroke comes second so that it is painted over the edge of the fill.
  const paint_ir::FilledPaint paints[2] = {
      paint_ir::PolygonFill{solid_brush(fill), paint_ir::PaintFillRule::Alternate},
      paint_ir::StrokePaint{std::move(stroke)}};
  for (const paint_ir::FilledPaint& paint : paints) {
    auto cost = polygons_command_cost(mapped.size(), paint, sink);
    if (!cost) return platform::forward_error(cost);
    // The lambda copies mapped when it is invoked; the cost above needs just the point count.
    const auto figure = [&] {
      return paint_ir::PaintCommand{paint_ir::DrawPolygons{{mapped}, paint, sink.current_group_source()}, {}};
    };
    if (auto pushed = sink.emit(*cost, figure); !pushed) return pushed;
  }
  return {};
}

SheetEntryPaints sheet_entry_paints(std::uint32_t a, std::uint32_t b, std::uint32_t v) {
  SheetEntryPaints paints;
  paints.outline = color_text(color_channel(a, 0), color_channel(a, 8), color_channel(a, 16), "ff");
  paints.fill = color_text(color_channel(b, 0), color_channel(b, 8), color_channel(b, 16), "ff");
  std::uint32_t m[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t ac = static_cast<std::int32_t>(color_channel(a, 8 * i));
    const std::int32_t vc = static_cast<std::int32_t>(color_channel(v, 8 * i));
    // Moves the channel 60 percent of the way from a to v. For 255 toward 0 the product is -15300,
    // which fits int16, and dividing by 100 gives -153, so m is 102.
    m[i] = static_cast<std::uint32_t>(ac + static_cast<std::int16_t>((vc - ac) * 60) / 100);
  }
  // In both calls below cap + add is 255, so a channel stays within one byte: with (155, 100), 102
  // gives 202 and 200 gives 255.
  const auto tint = [&](std::uint32_t cap, std::uint32_t add) {
    return color_text(std::min(m[0], cap) + add, std::min(m[1], cap) + add, std::min(m[2], cap) + add, "7d");
  };
  paints.harness_outline = tint(155, 100);
  paints.harness_fill = tint(175, 80);
  return paints;
}

HarnessEntryColors harness_entry_colors(std::uint32_t h) {
  HarnessEntryColors out;
  for (int shift = 0; shift < 24; shift += 8) {
    // Capping at 215 keeps c + 40 within 255, so nothing carries into the next channel. A channel
    // of 100 gives 140 for the outline and 40 for the fill.
    const std::int32_t c = std::min<std::int32_t>(static_cast<std::int32_t>(color_channel(h, shift)), 215);
    out.outline |= static_cast<std::uint32_t>(c + 40) << shift;
    out.fill |= static_cast<std::uint32_t>(std::max(c - 60, 0)) << shift;
  }
  return out;
}

}  // namespace norvex::schematic
