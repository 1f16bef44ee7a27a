#pragma once

// The junction tables the contact analysis of a sheet builds, one for the wire layer and one for
// the bus layer, and the dot style their users hand to the junction painter. Ordered maps, so
// that nothing drawn from them depends on hash order.

#include <cstdint>
#include <map>
#include <utility>

namespace norvex::schematic {

struct JunctionEntry {
  // 0 to 3 the widest conductor's line width class, 4 none, 5 no dot of any layer here.
  std::uint64_t line_width_class = 4;
  std::uint64_t contact_count = 0;
  std::uint8_t suppressed = 0;  // a dot of this layer is drawn only when 0
};

inline constexpr std::uint64_t kJunctionNoClass = 4;
inline constexpr std::uint64_t kJunctionNoDot = 5;

// Keyed by the sign-extended native coordinates (x, y).
using JunctionTable = std::map<std::pair<std::int64_t, std::int64_t>, JunctionEntry>;

struct JunctionTables {
  JunctionTable wire;
  JunctionTable bus;
};

struct JunctionStyle {
  std::uint64_t wire_dot_color = 0;  // the low 32 bits are the native colour
  std::uint64_t bus_dot_color = 0;
  std::int32_t minimum_wire_dot_radius = 0;
  std::int32_t minimum_bus_dot_radius = 0;
  bool wire_dots_shown = false;
  bool bus_dots_shown = false;
};

}  // namespace norvex::schematic
