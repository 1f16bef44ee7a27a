#pragma once

// The 37 IEEE symbols a pin's four symbol slots can hold, as fixed tables of shapes in units
// along and across the pin, and the one routine that places a symbol on its pin and draws it
// through the symbol primitives.

#include <array>
#include <cstdint>

#include "schematic/painters/source_pin_native/geometry/pin_symbol_primitives.hpp"

namespace norvex::schematic {

enum class PinShapeKind : std::uint8_t { Lines, Triangle, Arc, Disc };

// Coordinates in half units (50000 native counts), along the pin (a) and across it (c).
struct PinSymbolShape {
  PinShapeKind kind = PinShapeKind::Lines;
  std::uint8_t count = 0;
  std::array<std::array<std::int8_t, 2>, 8> points{};
  // Arcs: the centre is points[0]; radius in half units, angles in degrees.
  std::int16_t radius = 0;
  std::int16_t start = 0;
  std::int16_t end = 0;
};

struct PinSymbolPlacement {
  std::int8_t along = 0;   // units
  std::int8_t across = 0;  // units
};

// The symbol's offset from the pin location, before the back shift.
PinSymbolPlacement pin_symbol_offset(std::uint8_t symbol);

struct PinSymbolRequest {
  Slot slot = 0;
  const SourceView* view = nullptr;
  std::uint8_t orientation = 0;
  std::int64_t line_width_class = 0;
  std::uint32_t fill_color = 0;
  std::uint32_t color = 0;
  NativeIntPoint location;
  std::uint8_t symbol = 0;
  bool back_shift = false;
  SymbolDestination destination;
};

// Draws the symbol; gives its device extent (absent for symbol 0, which tests nothing).
SourceRenderResult<SymbolExtent> paint_pin_symbol(const PinSymbolRequest& request);

}  // namespace norvex::schematic
