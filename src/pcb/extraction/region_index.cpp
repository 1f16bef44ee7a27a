#include "pcb/extraction/region_index.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "core/bytes.hpp"
#include "pcb/extraction/footprint_geometry.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/shape_based_region.hpp"

namespace norvex::pcb::extraction {

namespace {

constexpr std::size_t kShapeOffsetPayload = 596;
constexpr std::size_t kOffsetX = 275;
constexpr std::size_t kOffsetY = 403;

// The by-layer slot of a Pad's own layer: 31 for the bottom layers, n for Mid n, else 0.
std::size_t pad_layer_slot(const PcbLayer& layer) {
  switch (layer.kind) {
    case PcbLayerKind::Bottom:
    case PcbLayerKind::BottomOverlay:
    case PcbLayerKind::BottomPaste:
    case PcbLayerKind::BottomSolder:
      return 31;
    case PcbLayerKind::Mid:
      return layer.value >= 1 && layer.value <= 30 ? layer.value : 0;
    default:
      return 0;
  }
}

}  // namespace

primitives::ContourPoint pad_shape_centre(const primitives::PadPrimitive& pad) {
  double ox = 0;
  double oy = 0;
  const std::string_view by_layer = pad.source.by_layer_payload;
  if (by_layer.size() >= kShapeOffsetPayload) {
    const std::size_t k = pad_layer_slot(pad.header.layer);
    ox = core::load_le<std::int32_t>(by_layer.data() + kOffsetX + 4 * k);
    oy = core::load_le<std::int32_t>(by_layer.data() + kOffsetY + 4 * k);
  }
  double r = std::fmod(pad.rotation.value_or(0.0), 360.0);
  if (r < 0) r += 360.0;
  if (std::isfinite(r)) {
    const double q = std::nearbyint(r / 90.0);
    if (std::fabs(r - q * 90.0) <= std::max(std::max(std::fabs(r), std::fabs(q * 90.0)) * 1e-9, 1e-9)) {
      for (int turns = static_cast<int>(q) % 4; turns > 0; --turns) {
        const double turned = -oy;
        oy = ox;
        ox = turned;
      }
    } else {
      const double a = r * 0.017453292519943295;
      const double tx = ox * std::cos(a) - oy * std::sin(a);
      const double ty = ox * std::sin(a) + oy * std::cos(a);
      ox = std::nearbyint(tx);
      oy = std::nearbyint(ty);
    }
  }
  return {(pad.x + ox) / 10000.0, (pad.y + oy) / 10000.0};
}

void RegionIndex::insert(std::uint8_t layer, Outline outline) {
  if (outline.points.size() < 3) return;
  Node node;
  node.min_x = node.max_x = outline.points.front().x;
  node.min_y = node.max_y = outline.points.front().y;
  for (const primitives::ContourPoint& p : outline.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    node.min_x = std::min(node.min_x, p.x);
    node.max_x = std::max(node.max_x, p.x);
    node.min_y = std::min(node.min_y, p.y);
    node.max_y = std::max(node.max_y, p.y);
  }
  node.subtree_max_x = node.max_x;
  node.outline = std::move(outline);
  const auto number = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(std::move(node));
  auto [root, added] = roots_.try_emplace(layer, kNone);
  root->second = insert_region_node(root->second, number);
}

std::uint32_t RegionIndex::insert_region_node(std::uint32_t root, std::uint32_t node) {
  if (root == kNone) return node;
  // Ordered by smallest x in the total order, then by node number; the new node has the
  // highest number, so an equal x sends it right.
  const bool left = std::strong_order(nodes_[node].min_x, nodes_[root].min_x) < 0;
  if (left) {
    const std::uint32_t child = insert_region_node(nodes_[root].left, node);
    nodes_[root].left = child;
  } else {
    const std::uint32_t child = insert_region_node(nodes_[root].right, node);
    nodes_[root].right = child;
  }
  update_region_node(root);
  const auto balance = static_cast<std::int64_t>(height_of(nodes_[root].left)) - height_of(nodes_[root].right);
  if (balance > 1) {
    const std::uint32_t l = nodes_[root].left;
    if (height_of(nodes_[l].right) > height_of(nodes_[l].left)) nodes_[root].left = rotate_region_nodes_left(l);
    return rotate_region_nodes_right(root);
  }
  if (balance < -1) {
    const std::uint32_t r = nodes_[root].right;
    if (height_of(nodes_[r].left) > height_of(nodes_[r].right)) nodes_[root].right = rotate_region_nodes_right(r);
    return rotate_region_nodes_left(root);
  }
  return root;
}

std::uint32_t RegionIndex::rotate_region_nodes_left(std::uint32_t node) {
  return rotate_region_nodes(node, &Node::right, &Node::left);
}

std::uint32_t RegionIndex::rotate_region_nodes_right(std::uint32_t node) {
  return rotate_region_nodes(node, &Node::left, &Node::right);
}

// Lifts the child on the `lift` side of `node` into its place.
std::uint32_t RegionIndex::rotate_region_nodes(std::uint32_t node, std::uint32_t Node::*lift,
                                               std::uint32_t Node::*other) {
  const std::uint32_t lifted = nodes_[node].*lift;
  nodes_[node].*lift = nodes_[lifted].*other;
  nodes_[lifted].*other = node;
  update_region_node(node);
  update_region_node(lifted);
  return lifted;
}

void RegionIndex::update_region_node(std::uint32_t number) {
  Node& node = nodes_[number];
  node.height = 1 + std::max(height_of(node.left), height_of(node.right));
  node.subtree_max_x = node.max_x;
  for (std::uint32_t child : {node.left, node.right}) {
    if (child != kNone) node.subtree_max_x = std::fmax(node.subtree_max_x, nodes_[child].subtree_max_x);
  }
}

std::uint32_t RegionIndex::height(std::uint8_t layer) const {
  const auto root = roots_.find(layer);
  return root == roots_.end() ? 0 : height_of(root->second);
}

bool RegionIndex::contains(const Node& node, double x, double y) const {
  const auto& points = node.outline.points;
  bool inside = false;
  const primitives::ContourPoint* prev = &points.back();
  for (const primitives::ContourPoint& cur : points) {
    if ((prev->y < y) != (cur.y < y)) {
      const double edge_x = prev->x + (y - prev->y) * (cur.x - prev->x) / (cur.y - prev->y);
      if (x < edge_x) inside = !inside;
    }
    prev = &cur;
  }
  return inside;
}

std::optional<std::size_t> RegionIndex::find_containing(const primitives::PadPrimitive& pad, std::uint8_t layer,
                                                        bool ignore_ownership) const {
  const auto root = roots_.find(layer);
  if (root == roots_.end()) return std::nullopt;
  const auto [x, y] = pad_shape_centre(pad);
  const std::optional<std::uint16_t> pad_component =
      pad.header.component_index == primitives::PrimitiveHeader::kNoIndex
          ? std::nullopt
          : std::optional<std::uint16_t>(pad.header.component_index);
  const std::optional<std::uint16_t> pad_net = pad.header.net_index();

  const Node* best = nullptr;
  auto better = [](const Node& a, const Node& b) {
    const double area_a = (a.max_x - a.min_x) * (a.max_y - a.min_y);
    const double area_b = (b.max_x - b.min_x) * (b.max_y - b.min_y);
    if (area_a != area_b) return area_a < area_b;
    if (a.outline.points.size() != b.outline.points.size()) return a.outline.points.size() < b.outline.points.size();
    return a.outline.region_index < b.outline.region_index;
  };
  std::vector<std::uint32_t> stack{root->second};
  while (!stack.empty()) {
    const Node& node = nodes_[stack.back()];
    stack.pop_back();
    if (x > node.subtree_max_x) continue;
    if (node.left != kNone) stack.push_back(node.left);
    if (x < node.min_x) continue;
    if (node.right != kNone) stack.push_back(node.right);
    if (x > node.max_x || y < node.min_y || y > node.max_y) continue;
    if (!ignore_ownership) {
      if (pad_component && node.outline.component != pad_component) continue;
      if (pad_net && node.outline.net && *pad_net != *node.outline.net) continue;
    }
    if (!contains(node, x, y)) continue;
    if (best == nullptr || better(node, *best)) best = &node;
  }
  if (best == nullptr) return std::nullopt;
  return best->outline.region_index;
}

std::vector<primitives::ContourPoint> region_outline_points(const primitives::RegionPrimitive& region,
                                                            const FootprintPlacement* placement) {
  std::vector<primitives::ContourPoint> points;
  primitives::FootprintContourPoints iter{region.outline.value_or(std::string_view{}), std::nullopt};
  if (placement != nullptr) iter.placement = *placement;
  while (auto point = primitives::next_footprint_contour_point(iter)) points.push_back(*point);
  return points;
}

PcbResult<std::vector<primitives::ContourPoint>> shape_based_outline_points(
    const primitives::ShapeBasedRegionPrimitive& region, const FootprintPlacement* placement) {
  std::vector<primitives::ContourPoint> points;
  primitives::ExtendedVertexPoints iter{region.extended_outline, std::nullopt};
  if (placement != nullptr) iter.placement = *placement;
  while (true) {
    auto point = primitives::next_extended_vertex_point(iter);
    if (!point) return std::unexpected(std::move(point.error()));
    if (!*point) break;
    points.push_back(**point);
  }
  if (points.size() >= 2 && points.back() == points.front()) points.pop_back();
  return points;
}

}  // namespace norvex::pcb::extraction
