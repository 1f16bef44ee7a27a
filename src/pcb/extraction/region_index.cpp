#include "pcb/extraction/region_index.hpp"

#include <algorithm>
#include <cmath>

#include "core/bytes.hpp"
#include "core/seeded_hash.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/shape_based_region.hpp"
#include "platform/forward_error.hpp"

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

namespace {

// Cells are never smaller than this (2^-14 mil is finer than the 0.0001 mil a position can
// hold), so that a tiny outline cannot push cell numbers beyond what they can count.
constexpr int kFinestLevel = -14;
// The level for a box too wide for a double: 2^1025 is more than any two finite coordinates
// can lie apart.
constexpr int kWidestLevel = 1025;
constexpr double kCellLimit = 4611686018427387904.0;  // 2^62

// The level of the grid an outline of this bounding box goes into: the smallest whose cells
// are wider than the box in both directions, so that the box touches at most two cells a side.
int cell_level(double width, double height) {
  const double extent = std::max(width, height);
  if (!std::isfinite(extent)) return kWidestLevel;
  int level = 0;
  std::frexp(extent, &level);
  return std::max(level, kFinestLevel);
}

// The cell number of a coordinate at a level. Numbers beyond the limit are held at it: the
// mapping stays monotonic, which is all that finding a point in a box's cells needs.
std::int64_t cell_number(double value, int level) {
  const double scaled = std::floor(std::ldexp(value, -level));
  if (!(scaled > -kCellLimit)) return -static_cast<std::int64_t>(kCellLimit);
  if (scaled > kCellLimit) return static_cast<std::int64_t>(kCellLimit);
  return static_cast<std::int64_t>(scaled);
}

}  // namespace

std::size_t RegionIndex::CellHash::operator()(const Cell& cell) const {
  const std::uint64_t words[] = {static_cast<std::uint64_t>(cell.x), static_cast<std::uint64_t>(cell.y),
                                 std::uint64_t{static_cast<std::uint16_t>(cell.level)} << 8 | cell.layer};
  return core::hash_words(words);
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
  node.outline = std::move(outline);
  const auto number = static_cast<std::uint32_t>(nodes_.size());
  const int level = cell_level(node.max_x - node.min_x, node.max_y - node.min_y);
  const std::int64_t x0 = cell_number(node.min_x, level), x1 = cell_number(node.max_x, level);
  const std::int64_t y0 = cell_number(node.min_y, level), y1 = cell_number(node.max_y, level);
  for (std::int64_t x = x0; x <= x1; ++x) {
    for (std::int64_t y = y0; y <= y1; ++y) {
      auto [cell, added] = cells_.try_emplace(Cell{x, y, static_cast<std::int16_t>(level), layer}, kNone);
      entries_.push_back({number, cell->second});
      cell->second = static_cast<std::uint32_t>(entries_.size() - 1);
    }
  }
  nodes_.push_back(std::move(node));
  std::vector<std::int16_t>& levels = levels_[layer];
  const auto at = std::ranges::lower_bound(levels, level);
  if (at == levels.end() || *at != level) levels.insert(at, static_cast<std::int16_t>(level));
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
  const auto levels = levels_.find(layer);
  if (levels == levels_.end()) return std::nullopt;
  const auto [x, y] = pad_shape_centre(pad);
  const std::uint16_t pad_component = pad.header.component_index;
  const bool pad_owned = pad_component != primitives::PrimitiveHeader::kNoIndex;
  const std::optional<std::uint16_t> pad_net = pad.header.net_index();

  const Node* best = nullptr;
  auto better = [](const Node& a, const Node& b) {
    const double area_a = (a.max_x - a.min_x) * (a.max_y - a.min_y);
    const double area_b = (b.max_x - b.min_x) * (b.max_y - b.min_y);
    if (area_a != area_b) return area_a < area_b;
    if (a.outline.points.size() != b.outline.points.size()) return a.outline.points.size() < b.outline.points.size();
    return a.outline.region_index < b.outline.region_index;
  };
  // An outline is in one grid only, and the point in one cell of it, so no outline is met twice.
  for (const std::int16_t level : levels->second) {
    const auto cell = cells_.find(Cell{cell_number(x, level), cell_number(y, level), level, layer});
    if (cell == cells_.end()) continue;
    for (std::uint32_t e = cell->second; e != kNone; e = entries_[e].next) {
      const Node& node = nodes_[entries_[e].node];
      if (x < node.min_x || x > node.max_x || y < node.min_y || y > node.max_y) continue;
      if (!ignore_ownership) {
        if (pad_owned && node.outline.component != pad_component) continue;
        if (pad_net && node.outline.net && *pad_net != *node.outline.net) continue;
      }
      if (!contains(node, x, y)) continue;
      if (best == nullptr || better(node, *best)) best = &node;
    }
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
    if (!point) return platform::forward_error(point);
    if (!*point) break;
    points.push_back(**point);
  }
  if (points.size() >= 2 && points.back() == points.front()) points.pop_back();
  return points;
}

}  // namespace norvex::pcb::extraction
