/*
 * Works out a port's rectangle, arrow style, outline points, text anchor and harness colours as
 * plain values, and draws nothing itself. The sizing and arrow functions both depend on which ends
 * are connected and can return a refusal; the others are plain arithmetic that returns a value.
 * The measured rectangle and the resolved style are the inputs that port_outline_points takes.
 * Sums of coordinates go through wrapping 32-bit helpers, so the geometry is computed in native
 * integer units throughout.
 */
#include "schematic/contact_painters/source_port_native/port_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/utf16.hpp"
#include "sch/primitives/port_records.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using source_document::color_channel;

// Styles below 4 run along x, the rest along y; x and y trade roles on this test throughout the
// file.
bool horizontal(std::int64_t style) { return style < 4; }

}  // namespace

// Grows the stored rectangle to fit the name and never shrinks it. A port without automatic
// sizing, or connected at both ends, keeps its stored size, since growing it would pull one end
// off its connection.
SourceRenderResult<PortRect> measure_port_rect(Slot slot, const sch::PortRecord& port, std::uint8_t connected_ends,
                                               FontIdentityId font, FontRegistry& registry) {
  const NativeIntPoint at = native_int_point(port.graphical.location);
  PortRect rect{at.x, at.y, native_coordinate(port.width.value), native_coordinate(port.height.value)};
  if (!port.auto_size.value || connected_ends == 3) return rect;
  std::u16string name = core::utf8_to_utf16(port.name.value.view());
  if (name.size() > 8192) name.resize(8192);
  auto size = registry.measure_text(slot, font, name, false);
  if (!size) return platform::forward_error(size);
  const auto fits = [](float v) { return std::isfinite(v) && v >= -2147483648.0F && v <= 2147483647.0F; };
  if (!fits(size->width) || !fits(size->height)) {
    return refuse_appearance(slot, "unqualified_native_port_measurement_cast");
  }
  const auto w = static_cast<std::int32_t>(size->width);
  const auto v = static_cast<std::int32_t>(size->height);
  // The 2000000 leaves 1000000 at either end, the same inset port_text_anchor uses for names that
  // are not centred.
  const std::int32_t m = wrapping_add_i32(w, 2000000);
  rect.thickness = std::max(v, rect.thickness);
  if (rect.length < m) {
    // With just the far end connected, the start moves back by the growth so that the far end
    // stays put. With x 10000000, length 3000000 and m 5000000, x becomes 8000000 and the far end
    // stays at 13000000.
    if (connected_ends == 2) {
      const std::int32_t back = wrapping_sub_i32(m, rect.length);
      if (horizontal(port.style.value)) {
        rect.x = wrapping_sub_i32(rect.x, back);
      } else {
        rect.y = wrapping_sub_i32(rect.y, back);
      }
    }
    rect.length = m;
  }
  return rect;
}

// Tests run from the most specific to the fallback, and their order matters: harness ports and
// type 3 take both arrows before the connected ends are looked at. In horizontal styles 1 is the
// near arrow and 2 the far one; in vertical styles 6 is near and 5 far. Setting both low bits
// therefore gives two arrows in either direction, 3 or 7.
SourceRenderResult<std::uint8_t> resolve_port_arrow_style(Slot slot, std::int64_t t, std::int64_t s,
                                                          const PortArrowContext& context) {
  const std::uint8_t e = context.connected_ends & 3;
  const auto style = static_cast<std::uint8_t>(s & 7);
  const bool h = horizontal(s);
  if (!context.resolve) return style;
  if (t == 3 || context.harness) return static_cast<std::uint8_t>(style | 3);
  if (t == 2 && e == 3) return static_cast<std::uint8_t>(style | 3);
  // Type 1 connected at its near end, or type 2 at its far end, points its arrow to the far end.
  if ((e == 1 || e == 2) && ((t == 1 && e == 1) || (t == 2 && e == 2))) return h ? 2 : 5;
  if (e == 0 && context.default_unconnected) return h ? 2 : 6;
  // Types 1 and 2 take their arrow from the connected end, so with neither end connected and no
  // default allowed there is nothing to decide by.
  if (e == 0 && (t == 1 || t == 2)) {
    return refuse_appearance(slot, "unqualified_native_port_document_side_context");
  }
  if ((t == 2 && e == 1) || (t == 1 && e == 2)) return h ? 1 : 6;
  if (e == 3 && t == 1) return h ? 0 : 4;
  return style;
}

// Walks round the shape, near end first and then back along the other side from the far end. An
// arrow end gives three points and a flat end two, so the count runs from 4 to 6 and fits the
// array.
PortOutline port_outline_points(std::int64_t style, std::uint8_t r, const PortRect& rect) {
  const std::int32_t X = rect.x, Y = rect.y, L = rect.length, h = rect.thickness / 2;
  const auto add = [](std::int64_t a, std::int64_t b) { return wrapping_add_i32(a, b); };
  const auto sub = [](std::int64_t a, std::int64_t b) { return wrapping_sub_i32(a, b); };
  PortOutline out;
  const auto put = [&](std::int32_t x, std::int32_t y) { out.points[out.count++] = {x, y}; };
  if (horizontal(style)) {
    if (r == 1 || r == 3) {
      put(add(X, h), sub(Y, h)), put(X, Y), put(add(X, h), add(Y, h));
    } else {
      put(X, sub(Y, h)), put(X, add(Y, h));
    }
    const std::int32_t far = add(X, L);
    if (r == 2 || r == 3) {
      put(sub(far, h), add(Y, h)), put(far, Y), put(sub(far, h), sub(Y, h));
    } else {
      put(far, add(Y, h)), put(far, sub(Y, h));
    }
  } else {
    if (r == 6 || r == 7) {
      put(add(X, h), add(Y, h)), put(X, Y), put(sub(X, h), add(Y, h));
    } else {
      put(add(X, h), Y), put(sub(X, h), Y);
    }
    const std::int32_t far = add(Y, L);
    if (r == 5 || r == 7) {
      put(sub(X, h), sub(far, h)), put(X, far), put(add(X, h), sub(far, h));
    } else {
      put(sub(X, h), far), put(add(X, h), far);
    }
  }
  return out;
}

std::size_t outline_point_count(std::span<const MilPair> points) {
  if (points.empty()) return 0;
  const auto same = [](const MilPair& a, const MilPair& b) { return a.x == b.x && a.y == b.y; };
  std::size_t distinct = 0;
  // Three entries suffice because the loop stops at the third distinct point.
  std::array<MilPair, 3> seen{};
  for (const MilPair& p : points) {
    bool known = false;
    for (std::size_t i = 0; i < distinct; ++i) known = known || same(seen[i], p);
    if (!known) seen[distinct++] = p;
    if (distinct == 3) break;
  }
  std::size_t n = points.size();
  // With three distinct points, or at most two points in all, each trailing copy of the first
  // point is dropped, but at least one point remains. Flatter outlines of four or more points lose
  // one closing copy at most, and three points stay three.
  if (distinct == 3 || n <= 2) {
    while (n > 1 && same(points[n - 1], points[0])) --n;
    return n;
  }
  if (n == 3) return 3;
  return same(points[n - 1], points[0]) ? n - 1 : n;
}

// Alignment 1 insets from the start of a horizontal port but from the far end of a vertical one.
// The offset is added to y in the first case and subtracted from x in the second. The midpoint is
// summed in 64 bits so that doubling the coordinate cannot overflow.
NativeIntPoint port_text_anchor(std::int64_t alignment, std::int64_t style, std::int32_t offset, const PortRect& rect) {
  if (horizontal(style)) {
    const std::int32_t x = alignment == 0   ? static_cast<std::int32_t>((std::int64_t{rect.x} * 2 + rect.length) / 2)
                           : alignment == 1 ? wrapping_add_i32(rect.x, 1000000)
                                            : wrapping_sub_i32(wrapping_add_i32(rect.x, rect.length), 1000000);
    return {x, wrapping_add_i32(rect.y, offset)};
  }
  const std::int32_t y = alignment == 0   ? static_cast<std::int32_t>((std::int64_t{rect.y} * 2 + rect.length) / 2)
                         : alignment == 1 ? wrapping_sub_i32(wrapping_add_i32(rect.y, rect.length), 1000000)
                                          : wrapping_add_i32(rect.y, 1000000);
  return {wrapping_sub_i32(rect.x, offset), y};
}

PortHarnessColors port_harness_colors(std::uint32_t color) {
  PortHarnessColors out;
  for (int shift = 0; shift < 24; shift += 8) {
    // Capping at 215 before adding 40 keeps a channel within 40 to 255, so the shifted values
    // never spill into their neighbours. Channel 0 gives light 40 and dark 0; channel 255 gives
    // 255 and 155.
    const std::uint32_t light = std::min<std::uint32_t>(color_channel(color, shift), 215) + 40;
    const std::uint32_t dark = light < 100 ? 0 : light - 100;
    out.light |= light << shift;
    out.dark |= dark << shift;
  }
  return out;
}

std::string port_translucent_color_text(std::uint32_t a, std::uint32_t b, std::int32_t offset) {
  std::uint32_t c[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t ac = static_cast<std::int32_t>(color_channel(a, 8 * i));
    const std::int32_t bc = static_cast<std::int32_t>(color_channel(b, 8 * i));
    // The largest product, 255 * 60 = 15300, fits in 16 bits. Division by 100 truncates toward
    // zero, also when b is darker than a.
    const auto product = static_cast<std::int16_t>((bc - ac) * 60);
    c[i] = static_cast<std::uint32_t>(std::clamp(offset + ac + product / 100, 0, 255));
  }
  // Nine characters and the terminating null fill this buffer exactly.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x7d", c[0], c[1], c[2]);
  return text;
}

}  // namespace norvex::schematic
