#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/layers.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::pcb::extraction {

// Where a component sits on its board: the primitives of its footprint are moved back from
// board coordinates by undoing this placement.
struct FootprintPlacement {
  std::int32_t origin_x = 0;
  std::int32_t origin_y = 0;
  double rotation = 0;  // degrees
  bool mirrored = false;
};

// A board point in footprint coordinates, still as doubles: the origin subtracted, turned back
// by the rotation (exact quarter turns without trigonometry), y negated when mirrored.
std::pair<double, double> footprint_point(const FootprintPlacement& placement, double x, double y);

// The same point converted to integers by truncation toward zero, saturating at the ends of
// the i32 range; a value that is not finite fails under "extract footprint geometry".
PcbResult<std::pair<std::int32_t, std::int32_t>> to_footprint_coordinates(const FootprintPlacement& placement,
                                                                          std::int32_t x, std::int32_t y);
PcbResult<std::int32_t> truncate_footprint_coordinate(double value, std::string_view field);

// Appends a binary64 vertex list: the u32 count of whole 16-byte vertices, then each vertex
// moved into footprint coordinates (kept as doubles, in internal units).
void transform_binary64_vertices(std::string& out, std::string_view vertices, const FootprintPlacement& placement);

// A Region (11) or ComponentBody (12) record in footprint form: the source's 18 header bytes
// with the footprint layer's byte, no owning component and, when asked, no net; then the
// property text and three tail pieces (a NUL kept from the source, the new contour, kept
// bytes).
PcbResult<std::string> extract_footprint_contour(std::uint8_t record_type, std::string_view header,
                                                 const PcbLayer& footprint_layer, bool clear_net,
                                                 std::string_view properties, std::string_view tail1,
                                                 std::string_view tail2, std::string_view tail3);

// InvalidValue under "extract source footprint library" naming the field.
PcbError footprint_extraction_error(std::string_view field, std::string_view message);

}  // namespace norvex::pcb::extraction
