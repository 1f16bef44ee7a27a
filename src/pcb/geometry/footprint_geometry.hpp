#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pcb/geometry/layer_flip_pairs.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// Where a component sits on its board: the primitives of its footprint are moved back from
// board coordinates by undoing this placement.
struct FootprintPlacement {
  std::int32_t origin_x = 0;
  std::int32_t origin_y = 0;
  double rotation = 0;  // degrees
  bool mirrored = false;
  const LayerFlipPairs* layer_pairs = nullptr;  // the board's; none means no pairs
};

// A board point in footprint coordinates, still as doubles: the origin subtracted, turned back
// by the rotation (exact quarter turns without trigonometry), y negated when mirrored.
std::pair<double, double> footprint_point(const FootprintPlacement& placement, double x, double y);

// The same point converted to integers by truncation toward zero. A value that is not finite,
// or one beyond the i32 range, fails under "extract footprint geometry" naming the field and,
// when given, the object id of the primitive being moved (as the record type): a point is never
// moved silently to the edge of the board.
PcbResult<std::pair<std::int32_t, std::int32_t>> to_footprint_coordinates(
    const FootprintPlacement& placement, std::int32_t x, std::int32_t y,
    std::optional<std::uint8_t> object_id = std::nullopt);
PcbResult<std::int32_t> truncate_footprint_coordinate(double value, std::string_view field,
                                                      std::optional<std::uint8_t> object_id = std::nullopt);

// A board angle (an arc angle, a primitive rotation) in footprint form: the rotation taken
// off, negated when mirrored, reduced to [0, 360) with zero written as +0 (a tiny negative
// remainder may still give 360).
double footprint_angle(double angle, const FootprintPlacement& placement);

// Appends an extended outline (37-byte vertices): the u32 count of whole vertices less the
// closing one, then each vertex with its point, and for an arc vertex its center and angles,
// moved into footprint form; `swap_angles` stores the end angle first. Straight vertices keep
// their other bytes. On error nothing is appended.
PcbResult<void> transform_extended_vertices(std::string& out, std::string_view vertices,
                                            const FootprintPlacement& placement, bool swap_angles,
                                            bool normalize_arc_flags, std::optional<std::uint8_t> object_id);

// The layer as a mirrored footprint sees it when only the board's pairs may change it: its
// legacy byte's partner, or the layer itself (never a fixed top/bottom swap).
PcbLayer mirror_layer_through_pairs(PcbLayer layer, bool mirrored, const LayerFlipPairs* layer_pairs);

// ASCII blanks trimmed from both ends and a-z upper-cased; none stays none.
std::optional<std::string> upper_trimmed_text(std::optional<std::string_view> text);

// Appends a binary64 vertex list: the u32 count of whole 16-byte vertices, then each vertex
// moved into footprint coordinates (kept as doubles, in internal units).
void transform_binary64_vertices(std::string& out, std::string_view vertices, const FootprintPlacement& placement);
// Each hole of a decoded contour's hole block (a u32 count and that many binary64 vertices) as
// `transform_binary64_vertices` writes it.
void transform_binary64_holes(std::string& out, std::string_view hole_block, std::uint16_t hole_count,
                              const FootprintPlacement& placement);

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

}  // namespace norvex::pcb
