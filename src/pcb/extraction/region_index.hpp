#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pcb/primitives/binary64_contour.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::primitives {
struct PadPrimitive;
struct RegionPrimitive;
struct ShapeBasedRegionPrimitive;
}  // namespace norvex::pcb::primitives

namespace norvex::pcb::extraction {

// Region outlines per legacy layer, kept in grids of square cells whose side is a power of two
// mils. An outline sits in the grid whose cells are just larger than its bounding box, in the
// at most two by two cells its box touches; a point then looks at one cell per grid in use, so
// that only outlines near it in both x and y are tested, however many share its x range.
class RegionIndex {
 public:
  struct Outline {
    std::vector<primitives::ContourPoint> points;  // mils
    std::size_t region_index = 0;
    std::optional<std::uint16_t> component;
    std::optional<std::uint16_t> net;
  };

  // Adds an outline under a layer; one of fewer than three points or with a coordinate that
  // is not finite is dropped.
  void insert(std::uint8_t layer, Outline outline);

  // The region whose outline contains the Pad's shape centre on a layer: the smallest bounding
  // box, then the fewest points, then the lowest region index. Unless `ignore_ownership`, an
  // owned Pad only matches outlines of its component, and two nets must agree.
  std::optional<std::size_t> find_containing(const primitives::PadPrimitive& pad, std::uint8_t layer,
                                             bool ignore_ownership) const;

  std::size_t size() const { return nodes_.size(); }

 private:
  struct Node {
    Outline outline;
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  };
  // One cell of one layer's grid; `level` is the base-two logarithm of the cell side in mils.
  struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int16_t level = 0;
    std::uint8_t layer = 0;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& cell) const;
  };
  // The outlines of a cell form a list through `entries_`, newest first.
  struct Entry {
    std::uint32_t node = 0;
    std::uint32_t next = 0;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  bool contains(const Node& node, double x, double y) const;

  std::vector<Node> nodes_;
  std::vector<Entry> entries_;
  std::unordered_map<Cell, std::uint32_t, CellHash> cells_;
  // The grid levels each layer uses, ascending.
  std::unordered_map<std::uint8_t, std::vector<std::int16_t>> levels_;
};

// The point a Pad's custom shape is centred on, in mils: its position plus its shape offset
// for its own layer, the offset turned by the Pad's rotation.
primitives::ContourPoint pad_shape_centre(const primitives::PadPrimitive& pad);

// The points of a Region's outline in mils, moved into footprint coordinates when a placement
// is given.
std::vector<primitives::ContourPoint> region_outline_points(const primitives::RegionPrimitive& region,
                                                            const FootprintPlacement* placement);
// The same for a shape-based outline of extended vertices, without a closing point that
// repeats the first.
PcbResult<std::vector<primitives::ContourPoint>> shape_based_outline_points(
    const primitives::ShapeBasedRegionPrimitive& region, const FootprintPlacement* placement);

}  // namespace norvex::pcb::extraction
