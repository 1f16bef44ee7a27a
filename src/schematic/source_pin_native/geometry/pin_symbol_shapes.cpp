/*
 * Draws the numbered pin symbols from constant tables of lines, triangles, arcs and a disc. A
 * request is turned into a frame holding the origin, quadrant, axis factors, pen and colours; each
 * shape of the symbol is then scaled to sheet units around that origin and handed to the emitters.
 * Symbols 13 and 25 take another path, with points tabulated separately for each orientation. The
 * extent held by the frame is returned at the end.
 */
#include "schematic/source_pin_native/geometry/pin_symbol_shapes.hpp"

#include <initializer_list>
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Kind = PinShapeKind;
using Point = std::array<double, 2>;

// Coordinates and radius are stored doubled, so that halves fit in integers: {3, 2.5} becomes {6,
// 5}. Finer fractions would be cut off, and a coordinate must lie between -64 and 63.5 to fit
// int8. Angles are stored as given, not doubled.
constexpr PinSymbolShape shape(Kind kind, std::initializer_list<Point> points, double radius = 0, int start = 0,
                               int end = 0) {
  PinSymbolShape s;
  s.kind = kind;
  for (const Point& p : points) {
    s.points[s.count] = {static_cast<std::int8_t>(p[0] * 2), static_cast<std::int8_t>(p[1] * 2)};
    ++s.count;
  }
  s.radius = static_cast<std::int16_t>(radius * 2);
  s.start = static_cast<std::int16_t>(start);
  s.end = static_cast<std::int16_t>(end);
  return s;
}
constexpr PinSymbolShape lines(std::initializer_list<Point> points) { return shape(Kind::Lines, points); }
constexpr PinSymbolShape triangle(Point a, Point b, Point c) { return shape(Kind::Triangle, {a, b, c}); }
constexpr PinSymbolShape arc(Point centre, double radius, int start, int end) {
  return shape(Kind::Arc, {centre}, radius, start, end);
}

// Holds up to eight shapes, which symbol 29 uses in full. Since the table is constexpr, a ninth
// shape would fail to compile rather than write past the array. Entries of kSymbols are found by
// position, so inserting one renumbers all that follow.
struct SymbolShapes {
  std::uint8_t count = 0;
  std::array<PinSymbolShape, 8> shapes{};
};
constexpr SymbolShapes symbol(std::initializer_list<PinSymbolShape> shapes) {
  SymbolShapes s;
  for (const PinSymbolShape& one : shapes) s.shapes[s.count++] = one;
  return s;
}

// Symbols 13 and 25 are drawn from sheet offsets of their own (kSymbol13, kSymbol25); symbol 1
// is the disc.
constexpr std::array<SymbolShapes, 37> kSymbols = {{
    symbol({}),
    symbol({shape(Kind::Disc, {})}),
    symbol({triangle({6, 2}, {0, 0}, {6, -2})}),
    symbol({lines({{4, 2}, {0, 0}, {4, -2}})}),
    symbol({lines({{0, 0}, {6, 3}, {6, 0}, {0, 0}})}),
    symbol({lines({{2, 0}, {2, 2}}), lines({{-2, 0}, {-2, 2}}), arc({0, 2}, 2, 0, 180)}),
    symbol({lines({{-2, -2}, {2, 2}}), lines({{-2, 2}, {2, -2}})}),
    symbol({lines({{0, 0}, {6, 3}, {6, 0}, {12, 0}, {6, 0}, {6, -3}, {0, 0}})}),
    symbol({lines({{-4, 2}, {0, 2}, {0, -2}})}),
    symbol({lines({{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}}), lines({{-2, -2}, {2, -2}})}),
    symbol({lines({{2, 2}, {-2, 2}, {0, -2}, {2, 2}})}),
    symbol({lines({{2, 0}, {-2, 2}, {-2, -2}, {2, 0}})}),
    symbol({lines({{0, 0}, {-4, 0}, {-4, 4}, {-8, 4}, {-8, 0}, {-12, 0}})}),
    symbol({}),
    symbol({lines({{0, 2}, {0, -2}}), lines({{0, 0}, {10, 0}}), lines({{10, 2}, {10, -2}})}),
    symbol({lines({{0, 11}, {3, 11}, {3, -11}, {0, -11}})}),
    symbol({lines({{1, 0}, {2, 1}, {2, 2}, {3, 3}, {2, 4}, {2, 5}, {1, 6}})}),
    symbol({lines({{0, 0}, {-6, 3}})}),
    symbol({lines({{-4, 4}, {5, 4}}), lines({{-2, 4}, {-3, -5}}), arc({12, 2}, 9, 173, 244)}),
    symbol({lines({{0, 6}, {12, 0}, {0, -6}}), lines({{0, -8}, {12, -2}})}),
    symbol({lines({{12, 6}, {0, 0}, {12, -6}}), lines({{0, -2}, {12, -8}})}),
    symbol({lines({{2, 2}, {1, 3}, {-3, 3}, {-2, 0}, {-4, -4}, {1, -4}, {2, -3}})}),
    symbol({lines({{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}}), lines({{-2, -2}, {2, -2}}), lines({{-2, 0}, {2, 0}})}),
    symbol({lines({{0, 2}, {-2, 0}, {0, -2}, {2, 0}, {0, 2}}), lines({{-2, 2}, {2, 2}})}),
    symbol({lines({{0, 2}, {-2, 0}, {0, -2}, {2, 0}, {0, 2}}), lines({{-2, 2}, {2, 2}}), lines({{-2, 0}, {2, 0}})}),
    symbol({}),
    symbol({arc({40, 0}, 20, 270, 90), lines({{40, 20}, {0, 20}, {0, -20}, {40, -20}})}),
    symbol({lines({{0, 20}, {0, -20}, {40, 0}, {0, 20}})}),
    symbol({arc({-20, 0}, 28, 315, 45), lines({{0, 20}, {30, 20}}), lines({{0, -20}, {30, -20}}),
            lines({{0, 10}, {6, 10}}), lines({{0, -10}, {6, -10}}), arc({30, -20}, 40, 30, 90),
            arc({30, 20}, 40, 270, 330)}),
    symbol({arc({-15, 0}, 28, 315, 45), arc({-20, 0}, 28, 315, 45), lines({{5, 20}, {35, 20}}),
            lines({{5, -20}, {35, -20}}), lines({{0, 10}, {6, 10}}), lines({{0, -10}, {6, -10}}),
            arc({35, -20}, 40, 30, 90), arc({35, 20}, 40, 270, 330)}),
    symbol({lines({{0, 0}, {3, 0}, {3, 2}, {6, 0}, {3, -2}, {3, 0}})}),
    symbol({triangle({6, 0}, {0, 2}, {6, 4}), triangle({7, 0}, {13, 2}, {7, 4})}),
    symbol({lines({{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 0}})}),
    symbol({triangle({0, 0}, {-6, 2}, {-6, -2})}),
    symbol({triangle({6, 2}, {0, 0}, {6, -2}), triangle({7, 2}, {7, -2}, {13, 0})}),
    symbol({lines({{-2, 4}, {4, 4}}), lines({{1, 4}, {1, 3}, {3, 2.5}, {-1, 1.5}, {3, 0.5}, {-1, -0.5}, {1, -1}, {1, -2}})}),
    symbol({lines({{1, 5}, {1, 4}, {3, 3.5}, {-1, 2.5}, {3, 1.5}, {-1, 0.5}, {1, 0}, {1, -1}}), lines({{-2, -1}, {4, -1}}),
            lines({{-1, -2}, {3, -2}}), lines({{0, -3}, {2, -3}})}),
}};

// Sheet offsets from the pin location by orientation, in units.
using Offset = std::array<std::int8_t, 2>;
// Seven points per orientation, the last repeating the first to close the line. The rows are
// quarter turns of the first; sheet_offset instead mirrors at orientations 2 and 3, so it would
// not reproduce those rows.
constexpr std::array<std::array<Offset, 7>, 4> kSymbol13 = {{
    {{{-18, -4}, {-14, -3}, {-14, 3}, {-2, 4}, {-6, 3}, {-6, -3}, {-18, -4}}},
    {{{4, -18}, {3, -14}, {-3, -14}, {-4, -2}, {-3, -6}, {3, -6}, {4, -18}}},
    {{{18, 4}, {14, 3}, {14, -3}, {2, -4}, {6, -3}, {6, 3}, {18, 4}}},
    {{{-4, 18}, {-3, 14}, {3, 14}, {4, 2}, {3, 6}, {-3, 6}, {-4, 18}}},
}};
// Eight offsets per orientation, read in pairs as four separate segments: the first row starts
// with (7, 4) to (12, 4). The last two rows are not plain turns of the first about the pin
// location, so a change to one row has to be worked out for the others by hand.
constexpr std::array<std::array<Offset, 8>, 4> kSymbol25 = {{
    {{{7, 4}, {12, 4}, {9, 6}, {14, 6}, {8, 3}, {11, 7}, {10, 3}, {13, 7}}},
    {{{-4, 7}, {-4, 12}, {-6, 9}, {-6, 14}, {-3, 8}, {-7, 11}, {-3, 10}, {-7, 13}}},
    {{{-7, 5}, {-12, 5}, {-9, 3}, {-14, 3}, {-8, 6}, {-11, 2}, {-10, 6}, {-13, 2}}},
    {{{-3, -11}, {-3, -6}, {-5, -9}, {-5, -4}, {-2, -10}, {-6, -7}, {-2, -8}, {-6, -5}}},
}};

// kUnit scales whole table units, kHalfUnit the doubled values stored in a shape; a coordinate of
// 2.5 is stored as 5 and becomes 250000.
constexpr std::int32_t kUnit = 100000;
constexpr std::int32_t kHalfUnit = 50000;

// The sheet offset of (along, across) on a pin of the orientation.
NativeIntPoint sheet_offset(std::uint8_t orientation, std::int64_t a, std::int64_t c) {
  switch (orientation & 3) {
    case 1: return {wrap_i32(-c), wrap_i32(a)};
    case 2: return {wrap_i32(-a), wrap_i32(c)};
    case 3: return {wrap_i32(-c), wrap_i32(-a)};
    default: return {wrap_i32(a), wrap_i32(c)};
  }
}

NativeIntPoint moved(NativeIntPoint p, NativeIntPoint d) {
  return {wrapping_add_i32(p.x, d.x), wrapping_add_i32(p.y, d.y)};
}

// Scales the stored points around the frame's origin without turning them; the orientation travels
// in the frame's quadrant and factors.
SourceRenderResult<void> draw_shape(SymbolFrame& frame, const PinSymbolShape& s) {
  const auto local = [&](std::size_t i) {
    return NativeIntPoint{wrapping_add_i32(frame.origin.x, std::int64_t{s.points[i][0]} * kHalfUnit),
                          wrapping_add_i32(frame.origin.y, std::int64_t{s.points[i][1]} * kHalfUnit)};
  };
  switch (s.kind) {
    case Kind::Disc: return emit_symbol_disc(frame);
    case Kind::Arc: {
      // The stored radius is doubled like the points: 28 is held as 56 and gives 2800000.
      const std::int32_t r = s.radius * kHalfUnit;
      return emit_symbol_arc(frame, local(0), r, r, s.start, s.end);
    }
    case Kind::Triangle: {
      const std::array<NativeIntPoint, 3> points = {local(0), local(1), local(2)};
      // Two passes over the same corners, the first with the flag true and the second with it
      // false. An error in the first skips the second.
      if (auto filled = emit_symbol_triangle(frame, points, true); !filled) return filled;
      return emit_symbol_triangle(frame, points, false);
    }
    case Kind::Lines: {
      std::array<NativeIntPoint, 8> points{};
      for (std::size_t i = 0; i < s.count; ++i) points[i] = local(i);
      // The span stops at count, so the unused zero points of the array do not become part of the
      // line.
      return emit_symbol_lines(frame, std::span<const NativeIntPoint>(points.data(), s.count));
    }
  }
  return {};
}

}  // namespace

// How far the symbol's origin sits from the pin location, along and across the pin, in whole
// units. Symbols without a case start at the location itself.
PinSymbolPlacement pin_symbol_offset(std::uint8_t symbol) {
  switch (symbol) {
    case 33: return {12, 0};
    case 5: case 25: return {9, 4};
    case 6: return {9, 0};
    case 2: case 17: case 34: return {6, 0};
    case 1: return {3, 0};
    case 8: case 12: return {-2, 0};
    case 3: case 9: case 10: case 11: case 22: case 23: case 24: case 32: return {-4, 0};
    case 35: case 36: return {-6, -1};
    case 30: return {-8, 0};
    case 13: return {-18, -4};
    default: return {0, 0};
  }
}

SourceRenderResult<SymbolExtent> paint_pin_symbol(const PinSymbolRequest& request) {
  // Symbol 0 and unknown numbers succeed with an empty extent. The upper bound also keeps the
  // index into kSymbols, which has 37 entries, in range.
  if (request.symbol == 0 || request.symbol > 36) return SymbolExtent{};
  const std::uint8_t o = request.orientation & 3;
  const PinSymbolPlacement place = pin_symbol_offset(request.symbol);
  // back_shift takes six units off the distance along the pin: symbol 33 moves from 12 to 6.
  const std::int64_t along = std::int64_t{place.along} - (request.back_shift ? 6 : 0);
  SymbolFrame frame;
  frame.view = request.view;
  frame.slot = request.slot;
  frame.destination = request.destination;
  frame.color = request.color;
  frame.fill_color = request.fill_color;
  frame.pen_width = wire_pen_width(request.line_width_class);
  // Symbol 5 has placement (9, 4); at orientation 1 its origin is the location moved by (-400000,
  // 900000).
  frame.origin = moved(request.location, sheet_offset(o, along * kUnit, std::int64_t{place.across} * kUnit));
  // Orientation 2 keeps quadrant 0 and is expressed by x_factor -1 instead; orientation 3 combines
  // quadrant 3 with y_factor -1. The table and the two factors must be changed together.
  static constexpr std::array<std::uint8_t, 4> kQuadrant = {0, 1, 0, 3};
  frame.quadrant = kQuadrant[o];
  frame.x_factor = o == 2 ? -1 : 1;
  frame.y_factor = o == 3 ? -1 : 1;
  // The disc uses quadrant 1 at orientation 0 as well as at orientation 1.
  if (request.symbol == 1 && o == 0) frame.quadrant = 1;

  if (request.symbol == 13 || request.symbol == 25) {
    // Given as sheet offsets already: the frame maps them unchanged.
    frame.quadrant = 0;
    frame.x_factor = frame.y_factor = 1;
    // Replaces the origin computed above, so the placement from pin_symbol_offset is not added to
    // offsets that are already measured from the location.
    frame.origin = request.location;
    // The back shift has to be applied separately here, since the origin that included it is
    // dropped. At orientation 1 it is (0, -600000).
    const NativeIntPoint shift = request.back_shift ? sheet_offset(o, -6 * kUnit, 0) : NativeIntPoint{};
    const auto at = [&](const Offset& d) {
      return moved(moved(request.location, {d[0] * kUnit, d[1] * kUnit}), shift);
    };
    if (request.symbol == 13) {
      std::array<NativeIntPoint, 7> points{};
      for (std::size_t i = 0; i < points.size(); ++i) points[i] = at(kSymbol13[o][i]);
      if (auto drawn = emit_symbol_lines(frame, points); !drawn) return platform::forward_error(drawn);
    } else {
      // Entries 2i and 2i + 1 form one segment, and each is emitted on its own so that no line
      // joins neighbouring segments.
      for (std::size_t i = 0; i < 4; ++i) {
        const std::array<NativeIntPoint, 2> line = {at(kSymbol25[o][2 * i]), at(kSymbol25[o][2 * i + 1])};
        if (auto drawn = emit_symbol_lines(frame, line); !drawn) return platform::forward_error(drawn);
      }
    }
    return frame.extent;
  }
  const SymbolShapes& shapes = kSymbols[request.symbol];
  // Shapes are drawn in table order, and the first failure returns its error in place of the
  // extent.
  for (std::size_t i = 0; i < shapes.count; ++i) {
    if (auto drawn = draw_shape(frame, shapes.shapes[i]); !drawn) return platform::forward_error(drawn);
  }
  return frame.extent;
}

}  // namespace norvex::schematic
