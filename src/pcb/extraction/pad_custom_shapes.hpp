#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pcb/pcb_error.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/shape_based_region.hpp"

namespace norvex::pcb {
class PcbDocument;
}

namespace norvex::pcb::extraction {

// One layer of a Pad's custom shape: the Region drawing it and the shape-based Region of the
// same layer, when there is one.
struct CustomShapeEntry {
  std::size_t region_index = 0;
  std::uint8_t layer = 0;  // legacy layer number
  std::optional<std::size_t> shape_based_index;
  bool operator==(const CustomShapeEntry&) const = default;
};

// The board's Pads, Regions and shape-based Regions in board order, and for every Pad the
// layers of its custom shape sorted by layer.
struct PadCustomShapes {
  std::vector<primitives::PadPrimitive> pads;
  std::vector<primitives::RegionPrimitive> regions;
  std::vector<primitives::ShapeBasedRegionPrimitive> shape_based_regions;
  std::vector<std::vector<CustomShapeEntry>> per_pad;
};

// Which Regions draw each Pad's custom shape: the Regions that the custom-shape records or a
// Region's own 1-based PADINDEX name, completed on the Pad's side (paste and solder mask) by
// the Regions found under its centre.
PcbResult<PadCustomShapes> associate_pad_custom_shapes(const PcbDocument& board);

// The 0-based board Pad whose custom shape a Region says it draws: its last PADINDEX (the key
// exactly so), 1-based; none when there is none or it does not read as a number above 0.
std::optional<std::uint64_t> region_pad_index(const primitives::RegionPrimitive& region);

// The legacy layer numbers of the layers a Pad's custom shape can be drawn on.
inline constexpr std::uint8_t kLegacyTop = 1;
inline constexpr std::uint8_t kLegacyBottom = 32;
inline constexpr std::uint8_t kLegacyTopPaste = 35;
inline constexpr std::uint8_t kLegacyBottomPaste = 36;
inline constexpr std::uint8_t kLegacyTopSolder = 37;
inline constexpr std::uint8_t kLegacyBottomSolder = 38;

// The layers a Pad's custom shape is drawn on: Top, Bottom and their pastes and solder masks.
bool is_custom_shape_layer(std::uint8_t legacy_layer);

// The legacy layer number of a layer, none for layers without one (and for 0).
std::optional<std::uint8_t> legacy_layer_number(const PcbLayer& layer);

}  // namespace norvex::pcb::extraction
