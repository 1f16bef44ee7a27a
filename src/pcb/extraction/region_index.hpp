#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pcb/primitives/binary64_contour.hpp"

namespace norvex::pcb::primitives {
struct PadPrimitive;
struct RegionPrimitive;
struct ShapeBasedRegionPrimitive;
}  // namespace norvex::pcb::primitives

namespace norvex::pcb::extraction {

struct FootprintPlacement;

// Region outlines per legacy layer, each layer an AVL tree ordered by the outlines' smallest x
// (ties by insertion order) and augmented with the largest x below each node, so that the
// outline under a point is found by descending only into subtrees whose x range covers it.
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
  // The height of a layer's tree (0 when it has none), for checking the balance.
  std::uint32_t height(std::uint8_t layer) const;

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Node {
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    Outline outline;
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    double subtree_max_x = 0;
    std::uint32_t height = 1;
  };

  std::uint32_t insert_region_node(std::uint32_t root, std::uint32_t node);
  std::uint32_t rotate_region_nodes_left(std::uint32_t node);
  std::uint32_t rotate_region_nodes_right(std::uint32_t node);
  std::uint32_t rotate_region_nodes(std::uint32_t node, std::uint32_t Node::*lift, std::uint32_t Node::*other);
  void update_region_node(std::uint32_t node);
  std::uint32_t height_of(std::uint32_t node) const { return node == kNone ? 0 : nodes_[node].height; }
  bool contains(const Node& node, double x, double y) const;

  std::vector<Node> nodes_;
  std::unordered_map<std::uint8_t, std::uint32_t> roots_;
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
