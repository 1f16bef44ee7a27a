/*
 * Paints a hotspot marker as four small squares around a point, in a colour mixed from the sheet's
 * area colour. The point is mapped to device space, the squares are laid out there, and their
 * corners are converted to mils for the sink. The cost of one square is worked out first and
 * multiplied by four, so that the whole marker is checked before its first square is pushed.
 */
#include "schematic/source_parameter_context/hotspot_marker.hpp"

#include <array>
#include <cmath>

#include "sch/primitives/sheet_header_record.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_parameter_context {

namespace {

constexpr std::array<int, 3> kBase{166, 202, 240};

}  // namespace

// Moves each base channel 75 percent of the way to the area colour, with the lowest byte of
// area_color written first. For 0xFFFFFF the channels are 166 + 66, 202 + 39 and 240 + 11, giving
// "#e8f1fbff". The division truncates towards zero, and results stay between 0 and 255.
std::string hotspot_marker_color(std::uint32_t area_color) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (int i = 0; i < 3; ++i) {
    const int c = static_cast<int>((area_color >> (8 * i)) & 0xFFu);
    const int blended = kBase[i] + ((c - kBase[i]) * 75) / 100;
    out += kHex[(blended >> 4) & 0xF];
    out += kHex[blended & 0xF];
  }
  return out + "ff";
}

SourceRenderResult<PaintCost> quadruple_paint_cost(const PaintCost& cost) {
  // The largest count that can be multiplied by 4 within 64 bits. The error names the first count
  // above it, in the order listed.
  constexpr std::uint64_t kMost = 4611686018427387903ULL;
  const std::pair<std::uint64_t, std::string_view> counts[] = {{cost.commands, "command_limit"},
                                                                {cost.geometry_points, "geometry_point_limit"},
                                                                {cost.utf16_units, "utf16_unit_limit"},
                                                                {cost.style_elements, "style_element_limit"}};
  for (const auto& [count, reason] : counts) {
    if (count > kMost) return std::unexpected(SourceRenderError{SourceRenderError::Limit{reason}});
  }
  return PaintCost{cost.commands * 4, cost.geometry_points * 4, cost.utf16_units * 4, cost.style_elements * 4};
}

SourceRenderResult<void> emit_hotspot_marker(std::uint64_t slot, NativeIntPoint point, const SourceView& view,
                                             PaintSink& sink) {
  const NativeShapeFrame& f = view.frame;
  const double x = point.x;
  const double y = point.y;
  const float px = static_cast<float>(f.xx * x + f.yx * y + f.tx);
  // With flip_y set, the vertical value uses xx as its scale, and xy, yy and ty are not read.
  const float py = static_cast<float>(f.flip_y ? (100000000.0 - y) * f.xx : f.xy * x + f.yy * y + f.ty);
  if (!std::isfinite(px) || !std::isfinite(py)) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "nonfinite_derived_value"}});
  }
  const sch::SheetRecord* sheet = nullptr;
  // The root is tested against the slot count before it indexes the records; a missing document, a
  // root out of range or a root that is not a sheet all end in the same error.
  if (view.document != nullptr && view.root < view.document->slot_count()) {
    sheet = view.document->records[view.root]->get_if<sch::SchRecordVariant::Sheet>();
  }
  if (sheet == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"parameter document root differs"}});
  }
  const paint_ir::Paint paint =
      paint_ir::FillPaint{solid_brush(hotspot_marker_color(static_cast<std::uint32_t>(sheet->area_color.value)))};
  auto style = paint_cost(paint);
  if (!style) return platform::forward_error(style);
  if (slot >= view.source_links.size()) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"source link slot is outside the view"}});
  }
  const auto& link = view.source_links[slot];
  auto one = draw_rounded_rectangle_cost(*style, link, {});
  if (!one) return platform::forward_error(one);
  auto four = quadruple_paint_cost(*one);
  if (!four) return platform::forward_error(four);
  // Checks the cost of all four squares at once; the pushes below then account for one square
  // each.
  if (auto ok = sink.check_cost_with_bounds(*four); !ok) return ok;

  // The corners in single precision, as the device point is; the mil values in double.
  const std::array<std::array<double, 4>, 4> squares{{{px - 3.0f, py - 3.0f, px - 1.0f, py - 1.0f},
                                                       {px - 3.0f, py + 1.0f, px - 1.0f, py + 3.0f},
                                                       {px + 1.0f, py + 1.0f, px + 3.0f, py + 3.0f},
                                                       {px + 1.0f, py - 3.0f, px + 3.0f, py - 1.0f}}};
  for (const auto& sq : squares) {
    paint_ir::DrawRoundedRectangle rect;
    // The vertical axis turns over, so the larger device y gives the smaller mil y. With px 10, py
    // 20, divisor 1 and y_origin 100, the first square becomes {7, 81, 9, 83}.
    rect.rect_mil = {sq[0] / f.divisor, f.y_origin - sq[3] / f.divisor, sq[2] / f.divisor, f.y_origin - sq[1] / f.divisor};
    rect.paint = paint;
    rect.source = link;
    if (auto ok = sink.push_drawing_command(paint_ir::PaintCommand{std::move(rect), {}}, *one); !ok) return ok;
  }
  return {};
}

}  // namespace norvex::schematic::source_parameter_context
