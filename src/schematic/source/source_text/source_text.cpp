/*
 * Places measured text around an anchor and sends it, with any bars over negated characters, to
 * the paint sink. Box placement works in integers, while anchor placement works in doubles; both
 * apply the justification or alignment offset before the turn, so the offset turns with the text.
 * Emission computes a command's cost first and hands the sink a callback that builds the command.
 * Failures from the registry, the frame or the cost functions are forwarded and end the call.
 */
#include "schematic/source/source_text/source_text.hpp"

#include <cmath>
#include <limits>

#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;

Error text_refusal(std::uint64_t slot, std::string_view reason) {
  return Error{Error::UnsupportedAppearance{slot, reason}};
}

// std::round takes ties away from zero, so ties are redone by rounding half the value and doubling
// it: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4. An infinity or NaN fails
// the tie test and comes back non-finite, for text_fits_i32 to reject.
double round_half_even(double v) {
  const double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) return 2 * std::round(v / 2);
  return r;
}

// The remainder keeps the sign of `turns` in C++, so 4 is added before the second one: -1 becomes
// 3.
std::int64_t quarter_of(std::int64_t turns) { return ((turns % 4) + 4) % 4; }

TextPoint turned_about(NativeIntPoint anchor, TextPoint p, std::int64_t quarter_turns) {
  if (quarter_turns == 0) return p;
  // Reducing to under four turns before multiplying by 90 keeps the product small for any input;
  // -1 turn gives -90 and then 270 degrees.
  const std::int64_t degrees = (((quarter_turns % 4) * 90) % 360 + 360) % 360;
  const double theta = static_cast<double>(degrees) * 0.017453292519943295;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double dx = p.x - anchor.x;
  const double dy = p.y - anchor.y;
  return TextPoint{anchor.x + c * dx - s * dy, anchor.y + s * dx + c * dy};
}

}  // namespace

// Converting a double outside the target range to an integer is undefined, so callers test here
// before they cast. Both limits are exact in a double.
bool text_fits_i32(double v) { return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0; }

SourceRenderResult<IntRect> justified_text_box(std::uint64_t slot, NativeIntPoint anchor, TextSize size,
                                               std::int64_t justification, std::int64_t quarter_turns) {
  if (justification < 0 || justification > 8) {
    return std::unexpected(Error{Error::InvalidSource{"invalid typed text justification"}});
  }
  // The range test follows the rounding, because rounding may carry a size just inside the limit
  // past it.
  const double w = round_half_even(size.width);
  const double h = round_half_even(size.height);
  if (!text_fits_i32(w) || !text_fits_i32(h)) return std::unexpected(text_refusal(slot, "unqualified_native_text_integer_cast"));
  const auto width = static_cast<std::int32_t>(w);
  const auto height = static_cast<std::int32_t>(h);
  // The box is first laid out around an anchor at the origin, in 64 bits so that negating a side
  // cannot overflow. Centring halves as an integer: a width of 101 gives -50 to 50, one unit
  // narrower than the text.
  std::int64_t xa = 0, xb = width, ya = 0, yb = height;
  switch (justification % 3) {
    case 1: xa = -(width / 2), xb = width / 2; break;
    case 2: xa = -width, xb = 0; break;
    default: break;
  }
  switch (justification / 3) {
    case 1: ya = -(height / 2), yb = height / 2; break;
    case 2: ya = -height, yb = 0; break;
    default: break;
  }
  // One quarter turn sends (x, y) to (-y, x), so the ends of a range swap when negated, which
  // keeps the lower one first. A 100 by 20 box with its lower left corner on the anchor becomes x
  // -20 to 0, y 0 to 100 after one turn.
  std::int64_t x0 = xa, x1 = xb, y0 = ya, y1 = yb;
  switch (quarter_of(quarter_turns)) {
    case 1: x0 = -yb, x1 = -ya, y0 = xa, y1 = xb; break;
    case 2: x0 = -xb, x1 = -xa, y0 = -yb, y1 = -ya; break;
    case 3: x0 = ya, x1 = yb, y0 = -xb, y1 = -xa; break;
    default: break;
  }
  return IntRect{wrapping_add_i32(anchor.x, x0), wrapping_add_i32(anchor.y, y0), wrapping_add_i32(anchor.x, x1),
                 wrapping_add_i32(anchor.y, y1)};
}

std::int64_t upright_quarter_turns(std::int64_t quarter_turns) { return quarter_of(quarter_turns) & 1; }

NativeIntPoint rect_anchor_point(const IntRect& rect, std::int64_t quarter_turns, bool half_turns) {
  // The distance is taken in 64 bits and capped at the largest 32-bit value, since two 32-bit ends
  // can lie up to 4294967295 apart.
  const auto magnitude = [](std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{b} - a;
    return static_cast<std::int32_t>(std::min<std::int64_t>(d < 0 ? -d : d, 2147483647));
  };
  // Taking the minimum lets the rectangle's corners come in either order.
  const std::int32_t x_min = std::min(rect.x0, rect.x1);
  const std::int32_t y_min = std::min(rect.y0, rect.y1);
  const std::int32_t x_max = wrapping_add_i32(x_min, magnitude(rect.x0, rect.x1));
  const std::int32_t y_max = wrapping_add_i32(y_min, magnitude(rect.y0, rect.y1));
  const std::int64_t q = quarter_of(quarter_turns);
  // Only the x side depends on the turn here: odd quarter turns start at the right corner, even
  // ones at the left, both on the lower edge.
  if (!half_turns) return NativeIntPoint{(q == 1 || q == 3) ? x_max : x_min, y_min};
  switch (q) {
    case 1: return NativeIntPoint{x_max, y_min};
    case 2: return NativeIntPoint{x_max, y_max};
    case 3: return NativeIntPoint{x_min, y_max};
    default: return NativeIntPoint{x_min, y_min};
  }
}

bool aligned_centre(std::uint16_t flags) { return (flags & 6) == 6; }
// Centre has bit 2 set as well, so it must be ruled out first: flags 6 is centre, 2 is right, and
// 4 alone is left.
bool aligned_right(std::uint16_t flags) { return !aligned_centre(flags) && (flags & 2) != 0; }
bool aligned_bottom(std::uint16_t flags) { return flags >= 8; }

// The offset is applied unturned and then rotated with the text. For a 100 by 20 text at (0, 0)
// with flags 14 (centre, bottom) the point is (-50, 20), and one quarter turn takes it to about
// (-20, -50).
TextPoint text_anchor_point(NativeIntPoint anchor, TextSize size, std::uint16_t flags, std::int64_t quarter_turns) {
  const double x_offset = aligned_centre(flags) ? static_cast<double>(size.width / 2)
                          : aligned_right(flags) ? static_cast<double>(size.width)
                                                 : 0.0;
  const double y_offset = aligned_bottom(flags) ? static_cast<double>(size.height) : 0.0;
  return turned_about(anchor, TextPoint{anchor.x - x_offset, anchor.y + y_offset}, quarter_turns);
}

TextPoint raised_anchor_point(NativeIntPoint anchor, float height, std::int64_t quarter_turns) {
  return turned_about(anchor, TextPoint{static_cast<double>(anchor.x), anchor.y + static_cast<double>(height)},
                      quarter_turns);
}

SourceRenderResult<PaintCost> text_command_cost(std::string_view text, const PaintCost& font_cost,
                                                const paint_ir::Brush& brush,
                                                const paint_ir::SharedPaintSource& source,
                                                const paint_ir::PaintExtensions& extensions) {
  auto b = brush_cost(brush);
  if (!b) return platform::forward_error(b);
  const auto limit = [](std::string_view reason) { return Error{Error::Limit{reason}}; };
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Each limit is tested by subtracting from the maximum, so the test itself cannot wrap. In the
  // UTF-16 test the sum on the right is formed only once the left part has shown that it fits.
  if (b->geometry_points > kMax - font_cost.geometry_points) return std::unexpected(limit("geometry_point_limit"));
  if (b->style_elements > kMax - font_cost.style_elements) return std::unexpected(limit("style_element_limit"));
  const std::uint64_t text_units = utf16_len(text);
  if (b->utf16_units > kMax - font_cost.utf16_units || b->utf16_units + font_cost.utf16_units > kMax - text_units) {
    return std::unexpected(limit("utf16_unit_limit"));
  }
  const PaintCost style{0, b->geometry_points + font_cost.geometry_points,
                        b->utf16_units + font_cost.utf16_units + text_units,
                        b->style_elements + font_cost.style_elements};
  return draw_text_cost(style, source, extensions);
}

SourceRenderResult<void> emit_text(std::uint64_t slot, FontIdentityId identity, const FontFrame& frame,
                                   paint_ir::DrawText command, FontRegistry& registry, PaintSink& sink,
                                   paint_ir::PaintExtensions extensions) {
  // These preconditions are checked before the registry is asked for anything, so a refused
  // command leaves no trace there.
  if (command.font.fixed_device_size_px) {
    return std::unexpected(text_refusal(slot, "unqualified_fixed_device_text_creation"));
  }
  if (command.anchor_mil.size() != 2 || !std::isfinite(command.anchor_mil[0]) ||
      !std::isfinite(command.anchor_mil[1])) {
    return std::unexpected(Error{Error::InvalidGeometry{"invalid prepared text anchor"}});
  }
  auto font = registry.paint_font(identity, frame);
  if (!font) return platform::forward_error(font);
  command.font = std::move(*font);
  // The cost must be worked out while the command still owns its text, brush and source, because
  // the callback below moves them away.
  auto font_units = font_cost(command.font);
  if (!font_units) return platform::forward_error(font_units);
  auto cost = text_command_cost(command.text, *font_units, command.brush, command.source, extensions);
  if (!cost) return platform::forward_error(cost);
  // The callback captures by reference and moves the command and extensions out, so it may run
  // once at most and only before this function returns. Pinning happens inside it, so a command
  // the sink turns down without calling it pins no font frame.
  return sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    auto pinned = registry.pinned_paint_font(identity, frame);
    if (!pinned) return platform::forward_error(pinned);
    command.font = std::move(*pinned);
    return paint_ir::PaintCommand{std::move(command), std::move(extensions)};
  });
}

SourceRenderResult<void> emit_text_at(std::uint64_t slot, const NativeShapeFrame& frame, FontIdentityId identity,
                                      std::int64_t quarter_turns, TextPoint anchor, std::string text,
                                      paint_ir::Brush brush, paint_ir::SharedPaintSource source,
                                      FontRegistry& registry, PaintSink& sink) {
  auto font_frame = registry.font_frame(identity, slot, static_cast<double>(quarter_turns * 90));
  if (!font_frame) return platform::forward_error(font_frame);
  // This mapping reports no failure of its own; a non-finite result is caught by the anchor check
  // in emit_text.
  const MilPoint mil = frame.map_point_mil_unchecked(anchor.x, anchor.y);
  paint_ir::DrawText command;
  command.anchor_mil = {mil.x, mil.y};
  command.text = std::move(text);
  command.brush = std::move(brush);
  command.source = std::move(source);
  return emit_text(slot, identity, *font_frame, std::move(command), registry, sink);
}

SourceRenderResult<void> emit_text_overbars(std::uint64_t slot, const NativeShapeFrame& frame,
                                            FontIdentityId identity, std::uint32_t color, std::u16string_view raw_text,
                                            std::u16string_view display_text, const OverbarPlacement& placement,
                                            std::string_view cast_reason, FontRegistry& registry, PaintSink& sink) {
  const auto cast_refusal = [&] { return std::unexpected(text_refusal(slot, cast_reason)); };
  // The raw text, backslashes included, supplies only the height, and it is measured for any
  // alignment, so a failure here ends the call even when the height is not needed.
  const auto whole = registry.measure_text(slot, identity, raw_text, false);
  if (!whole) return platform::forward_error(whole);
  std::int64_t y_offset = 0;
  if (aligned_bottom(placement.flags)) {
    if (!text_fits_i32(whole->height)) return cast_refusal();
    // This cast drops the fraction, unlike the rounding in justified_text_box: 12.7 gives 12 here
    // and 13 there.
    y_offset = static_cast<std::int64_t>(whole->height);
  }
  std::int64_t x_offset = 0;
  if (aligned_right(placement.flags) || aligned_centre(placement.flags)) {
    // The display text sets the horizontal offset, as the backslashes are not drawn. Halving it
    // for centred text is an integer division: 101 gives 50.
    const auto display = registry.measure_text(slot, identity, display_text, false);
    if (!display) return platform::forward_error(display);
    if (!text_fits_i32(display->width)) return cast_refusal();
    x_offset = static_cast<std::int64_t>(display->width);
    if (aligned_centre(placement.flags)) x_offset /= 2;
  }
  // Only an equal scale on both axes with y flipped and no rotation or skew is accepted. The test
  // stands before the loop, so another frame is refused even for a text without bars.
  if (!(frame.yy == -frame.xx && frame.xx > 0 && frame.xy == 0 && frame.yx == 0)) {
    return std::unexpected(text_refusal(slot, "unsupported_native_shape_frame"));
  }
  auto width = frame.map_pen_width(slot, 100000);
  if (!width) return platform::forward_error(width);
  const paint_ir::Stroke stroke = native_width_stroke(native_color_to_rgba_hex(color), *width, frame.divisor);
  const auto turn = rotation_about_point(placement.anchor, static_cast<double>(placement.quarter_turns * 90));
  if (!turn) return cast_refusal();
  // The start point is kept unturned; each bar's ends are laid out along x from it and turned
  // about the anchor afterwards.
  const std::int32_t y = wrapping_add_i32(placement.anchor.y, y_offset);
  const std::int32_t x0 = wrapping_sub_i32(placement.anchor.x, x_offset);

  // Filled at the first bar that more text follows: each prefix measured once, in one pass.
  std::optional<std::vector<TextSize>> prefixes;
  // `j` counts the characters passed so far without backslashes, so it is the length of the
  // display prefix that ends with the negated character. In `A\B` the backslash is met with j = 1,
  // which puts the bar over A.
  std::size_t j = 0;
  for (std::size_t i = 0; i < raw_text.size(); ++i) {
    if (raw_text[i] != u'\\') {
      ++j;
      continue;
    }
    // A backslash before the first character has nothing to negate and draws no bar.
    if (j == 0) continue;
    const bool continued = i + 1 < raw_text.size();
    float wp = 0;
    if (continued) {
      if (!prefixes) {
        auto walked = registry.measure_text_prefixes(identity, display_text);
        if (!walked) return platform::forward_error(walked);
        prefixes = std::move(*walked);
      }
      // An empty list must be caught first, or the index below would wrap around from 0 - 1.
      if (prefixes->empty()) return cast_refusal();
      // Entry j - 1 is the width of the first j characters. The clamp only keeps the read in
      // bounds; a `j` beyond the display text is refused further down.
      const TextSize& prefix = (*prefixes)[std::min(j, prefixes->size()) - 1];
      if (!std::isfinite(prefix.width) || !std::isfinite(prefix.height)) {
        return std::unexpected(text_refusal(slot, "nonfinite_text_measurement"));
      }
      wp = prefix.width;
    } else {
      // A backslash that ends the raw text has its prefix measured directly, so a text whose only
      // bar is there never needs the prefix walk.
      auto measured = registry.measure_text(slot, identity, display_text.substr(0, j), false);
      if (!measured) return platform::forward_error(measured);
      wp = measured->width;
    }
    // This must precede the substr below, which throws when its start lies past the end of the
    // text.
    if (j > display_text.size()) return cast_refusal();
    auto character = registry.measure_text(slot, identity, display_text.substr(j - 1, 1), continued);
    if (!character) return platform::forward_error(character);
    if (!text_fits_i32(wp) || !text_fits_i32(character->width)) return cast_refusal();
    const auto prefix_width = static_cast<std::int64_t>(wp);
    const auto character_width = static_cast<std::int64_t>(character->width);
    // The bar runs from the right end of the prefix back by the width of its last character: with
    // x0 = 0, a prefix of 250.9 and a character of 100.9, it spans 250 to 150.
    const NativeIntPoint ends[2] = {{wrapping_add_i32(x0, prefix_width), y},
                                    {wrapping_add_i32(x0, prefix_width - character_width), y}};
    paint_ir::PointList points;
    for (const NativeIntPoint& end : ends) {
      const auto turned = transform_native_point(*turn, end);
      if (!turned) return cast_refusal();
      auto mil = frame.map_point_mil(slot, turned->x, turned->y);
      if (!mil) return platform::forward_error(mil);
      points.push_back({mil->x, mil->y});
    }
    auto style = stroke_cost(stroke);
    if (!style) return platform::forward_error(style);
    auto cost = draw_lines_cost(2, *style, sink.current_group_source(), {});
    if (!cost) return platform::forward_error(cost);
    // The points are moved into the command, so this callback too may run once at most; the stroke
    // is copied because later bars use it again.
    const auto bar = [&] {
      return paint_ir::PaintCommand{paint_ir::DrawLines{std::move(points), stroke, sink.current_group_source()}, {}};
    };
    // A refusal stops the loop here, and bars already handed to the sink are not taken back.
    if (auto pushed = sink.emit(*cost, bar); !pushed) return pushed;
  }
  return {};
}

}  // namespace norvex::schematic
