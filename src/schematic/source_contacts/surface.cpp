/*
 * Sorts boxes into a quadtree, lays a grid of cells over them for queries, and gathers the wire
 * pieces that meet at each point. The grid is built after the last insert, since each insert drops
 * it. The point index is filled by point or by site number, both ending in insert_into, and
 * collapse_point_index then consumes it and yields junction sites in point order. Tree nodes, box
 * lists and keys are charged to the caller's budget, the grid is not.
 */
#include "schematic/source_contacts/surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fallible_alloc.hpp"
#include "schematic/native_shape_frame/native_coordinates.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

ContactBox grown_point_box(std::int64_t x, std::int64_t y, std::uint32_t tolerance) {
  const std::int32_t x0 = wrapping_sub_i32(x, tolerance), x1 = wrapping_add_i32(x, tolerance);
  const std::int32_t y0 = wrapping_sub_i32(y, tolerance), y1 = wrapping_add_i32(y, tolerance);
  return ContactBox{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The boxes are kept as a pointer, so the vector must outlive the surface. The root is charged by
// hand at a node's 88 bytes with capacity 1, from which insert_at grows the node list.
SourceRenderResult<ContactSurface> ContactSurface::create(std::int32_t w, std::int32_t h,
                                                          const std::vector<ContactBox>* boxes,
                                                          ContactBudget& budget) {
  ContactSurface surface;
  surface.boxes_ = boxes;
  if (auto ok = budget.charge(88); !ok) return platform::forward_error(ok);
  surface.nodes_.capacity = 1;
  SurfaceNode root;
  root.w = w;
  root.h = h;
  surface.nodes_.items.push_back(std::move(root));
  return surface;
}

// Child 0 is right with high y, 1 left with high y, 2 left with low y, 3 right with low y; -1
// means the box crosses a centre line. With the centre at 50, a box from 40 to 49 is low, one from
// 50 to 60 high, one from 49 to 50 neither. The node's outer border is not tested, so a box beyond
// it still gets a quadrant.
int ContactSurface::quadrant(const SurfaceNode& node, const ContactBox& box) const {
  const std::int64_t cx = static_cast<std::int64_t>(node.x) + node.w / 2;
  const std::int64_t cy = static_cast<std::int64_t>(node.y) + node.h / 2;
  const int horizontal = box.max_x < cx ? 0 : box.min_x >= cx ? 1 : -1;
  const int vertical = box.max_y < cy ? 0 : box.min_y >= cy ? 1 : -1;
  if (horizontal < 0 || vertical < 0) return -1;
  if (horizontal == 1) return vertical == 1 ? 0 : 3;
  return vertical == 1 ? 1 : 2;
}

SourceRenderResult<void> ContactSurface::insert(std::uint64_t box_index, ContactBudget& budget) {
  grid_ = {};
  return insert_at(0, box_index, budget);
}

// Passes over the boxes in walk order twice, to count and then to fill. A failed reservation or a
// count too large for 32 bits returns early with grid_ empty, as grid_ is set from a finished
// grid.
void ContactSurface::build_query_grid() {
  grid_ = {};
  const std::vector<ContactBox>& boxes = *boxes_;
  if (boxes.size() >= std::numeric_limits<std::uint32_t>::max()) return;
  QueryGrid g;
  // The walk of every query: a node's boxes in their order, then its children 2, 1, 3, 0.
  std::vector<std::uint32_t> walk;
  if (!platform::try_reserve(g.rank, boxes.size()) || !platform::try_reserve(walk, boxes.size())) return;
  g.rank.assign(boxes.size(), std::numeric_limits<std::uint32_t>::max());
  // A split node pops one entry and pushes four, a gain of three per level. Nodes split at depths
  // 0 to 31, so at most 1 + 32 * 3 = 97 entries are held; a larger kMaxSplitDepth needs a larger
  // kStackLimit.
  std::uint64_t stack[kStackLimit];
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const SurfaceNode& node = nodes_.items[stack[--top]];
    for (std::uint64_t item : node.items.items) {
      // A tree query that passes over some children meets the rest in this same order, so rank can
      // put hits back into the order of the tree.
      g.rank[item] = static_cast<std::uint32_t>(walk.size());
      walk.push_back(static_cast<std::uint32_t>(item));
    }
    if (node.split) {
      for (int child : {0, 3, 1, 2}) stack[top++] = node.children[child];
    }
  }
  if (walk.empty()) return;

  // Square cells, about as many as boxes, over the boxes' extent.
  g.x0 = g.y0 = std::numeric_limits<std::int64_t>::max();
  g.x1 = g.y1 = std::numeric_limits<std::int64_t>::min();
  for (std::uint32_t item : walk) {
    const ContactBox& b = boxes[item];
    g.x0 = std::min(g.x0, b.min_x);
    g.y0 = std::min(g.y0, b.min_y);
    g.x1 = std::max(g.x1, b.max_x);
    g.y1 = std::max(g.y1, b.max_y);
  }
  const double n = static_cast<double>(walk.size());
  const double width = static_cast<double>(g.x1 - g.x0) + 1, height = static_cast<double>(g.y1 - g.y0) + 1;
  // The area term alone would give a thin extent too many cells, so the side is also at least
  // width / n and height / n. For 100 boxes over 1000000 by 1 the area term is 100 and the width
  // term 10000, which makes 100 columns instead of 10000.
  const double side = std::max({std::ceil(std::sqrt(width * height / n)), std::ceil(width / n), std::ceil(height / n), 1.0});
  g.cell = static_cast<std::int64_t>(side);
  g.columns = static_cast<std::uint64_t>((g.x1 - g.x0) / g.cell) + 1;
  g.rows = static_cast<std::uint64_t>((g.y1 - g.y0) / g.cell) + 1;
  const std::uint64_t cells = g.columns * g.rows;

  struct Span {
    std::uint64_t cx0, cx1, cy0, cy1;
  };
  const auto span_of = [&](const ContactBox& b) {
    return Span{static_cast<std::uint64_t>((b.min_x - g.x0) / g.cell), static_cast<std::uint64_t>((b.max_x - g.x0) / g.cell),
                static_cast<std::uint64_t>((b.min_y - g.y0) / g.cell), static_cast<std::uint64_t>((b.max_y - g.y0) / g.cell)};
  };
  const auto covered = [](const Span& s) { return (s.cx1 - s.cx0 + 1) * (s.cy1 - s.cy0 + 1); };
  if (!platform::try_reserve(g.start, cells + 1)) return;
  g.start.assign(cells + 1, 0);
  std::uint64_t entries = 0, wide = 0;
  for (std::uint32_t item : walk) {
    const Span s = span_of(boxes[item]);
    if (covered(s) > kGridBoxCells) {
      ++wide;
      continue;
    }
    for (std::uint64_t cy = s.cy0; cy <= s.cy1; ++cy) {
      // Counts go one slot to the right, so that the running sum turns them into offsets: counts
      // 2, 0, 3 become 0, 2, 2, 5, and cell c owns the entries from start[c] up to start[c + 1],
      // exclusive.
      for (std::uint64_t cx = s.cx0; cx <= s.cx1; ++cx) ++g.start[cy * g.columns + cx + 1];
    }
    entries += covered(s);
  }
  if (entries >= std::numeric_limits<std::uint32_t>::max()) return;
  for (std::uint64_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
  if (!platform::try_reserve(g.entries, entries) || !platform::try_reserve(g.wide, wide)) return;
  g.entries.resize(entries);
  std::vector<std::uint32_t> next;
  if (!platform::try_reserve(next, cells)) return;
  // One write position per cell, copied so that start keeps its offsets. The fill must leave out
  // the same wide boxes as the count, or a cell would run into its neighbour's entries.
  next.assign(g.start.begin(), g.start.end() - 1);
  // Filled in walk order, so each cell's list and the wide list are in walk order.
  for (std::uint32_t item : walk) {
    const Span s = span_of(boxes[item]);
    if (covered(s) > kGridBoxCells) {
      g.wide.push_back(item);
      continue;
    }
    for (std::uint64_t cy = s.cy0; cy <= s.cy1; ++cy) {
      for (std::uint64_t cx = s.cx0; cx <= s.cx1; ++cx) g.entries[next[cy * g.columns + cx]++] = item;
    }
  }
  g.ready = true;
  grid_ = std::move(g);
}

// Walks down to the deepest node that has the box in one quadrant, adds it there and splits that
// node at kSplitAt boxes. A node at depth 32 takes any number, which ends the recursion when many
// boxes coincide.
SourceRenderResult<void> ContactSurface::insert_at(std::uint64_t node_index, std::uint64_t box_index,
                                                   ContactBudget& budget) {
  const ContactBox& box = (*boxes_)[box_index];
  while (nodes_.items[node_index].split) {
    const int q = quadrant(nodes_.items[node_index], box);
    if (q < 0) break;
    node_index = nodes_.items[node_index].children[q];
  }
  if (auto ok = nodes_.items[node_index].items.push(box_index, budget); !ok) return ok;
  SurfaceNode& node = nodes_.items[node_index];
  if (node.split || node.items.size() < kSplitAt || node.depth > kMaxSplitDepth) return {};

  // Four children at once.
  auto grown = grow_list_capacity(nodes_.size(), nodes_.capacity, 4, 88, budget);
  if (!grown) return platform::forward_error(grown);
  nodes_.capacity = *grown;
  const std::uint64_t first = nodes_.size();
  {
    // A copy, because push_back may move the node array and leave the node reference dangling; the
    // parent is looked up again by index afterwards.
    const SurfaceNode parent = SurfaceNode{false, {}, {}, node.x, node.y, node.w, node.h, node.depth};
    // Halves round toward zero as in quadrant, so the children meet at the centre it tests. A
    // width of 101 gives two children of 50; the uncovered last unit loses no box, as quadrant
    // ignores the outer border.
    const std::int32_t hw = parent.w / 2, hh = parent.h / 2;
    const std::int32_t xs[4] = {wrapping_add_i32(parent.x, hw), parent.x, parent.x, wrapping_add_i32(parent.x, hw)};
    const std::int32_t ys[4] = {wrapping_add_i32(parent.y, hh), wrapping_add_i32(parent.y, hh), parent.y, parent.y};
    for (int i = 0; i < 4; ++i) {
      SurfaceNode child;
      child.x = xs[i];
      child.y = ys[i];
      child.w = hw;
      child.h = hh;
      child.depth = static_cast<std::uint8_t>(parent.depth + 1);
      nodes_.items.push_back(std::move(child));
    }
  }
  SurfaceNode& parent = nodes_.items[node_index];
  parent.split = true;
  for (int i = 0; i < 4; ++i) parent.children[i] = first + static_cast<std::uint64_t>(i);
  BudgetedList<std::uint64_t, 8> taken = std::move(parent.items);
  parent.items = {};
  // Boxes are handed out last to first: those that stay are turned back into their old order
  // below, while a child receives its share reversed. The node is indexed afresh each time because
  // the recursive insert can grow the array.
  for (auto it = taken.items.rbegin(); it != taken.items.rend(); ++it) {
    const int q = quadrant(nodes_.items[node_index], (*boxes_)[*it]);
    if (q >= 0) {
      if (auto ok = insert_at(nodes_.items[node_index].children[q], *it, budget); !ok) return ok;
    } else {
      if (auto ok = nodes_.items[node_index].items.push(*it, budget); !ok) return ok;
    }
  }
  auto& kept = nodes_.items[node_index].items.items;
  std::reverse(kept.begin(), kept.end());
  // The old list is credited after its boxes were charged in their new places, so the budget's
  // peak counts both.
  return budget.credit(taken.capacity * 8);
}

std::uint64_t ContactPointIndex::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = mix_hash(k.point, k.slot);
  h = mix_hash(h, k.from | std::uint64_t{k.to} << 32);
  return mix_hash(h, k.mark);
}

HashCharge ContactPointIndex::Entry::charge() const {
  HashCharge charge(40);
  charge.items = keys;
  charge.capacity = room;
  return charge;
}

void ContactPointIndex::Entry::keep(const HashCharge& charge) {
  keys = static_cast<std::uint32_t>(charge.items);
  room = static_cast<std::uint32_t>(charge.capacity);
}

void ContactPointIndex::reserve_points(std::uint64_t points) {
  if (points_.reserve(points)) {
    static_cast<void>(platform::try_reserve(entries_, points) && platform::try_reserve(entry_points_, points) &&
                      platform::try_reserve(entry_of_point_, points));
  }
}

// Prepares the numbered route of insert_at_site and forgets earlier sites. kNoKey marks a site
// without an entry, so count must stay below it; false can also mean that memory ran out.
bool ContactPointIndex::use_sites(std::uint64_t count) {
  if (count >= kNoKey) return false;
  return platform::try_allocating([&] { entry_of_site_.assign(count, kNoKey); });
}

std::optional<std::uint32_t> ContactPointIndex::add_entry(ContactPoint point) {
  if (entries_.size() >= kNoKey || !platform::try_emplace_back(entries_, Entry{})) return std::nullopt;
  if (!platform::try_emplace_back(entry_points_, point)) {
    entries_.pop_back();
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

// Gives true for a new key, false for one already present and nothing when an allocation fails. A
// point's first keys form a chain through previous_ in the shared listed_; the key that would
// bring it to kListedKeys moves them to many_. The choice rests on entry.keys, which insert_into
// raises after this call.
std::optional<bool> ContactPointIndex::enter(Entry& entry, const Key& key) {
  if (entry.keys < kListedKeys) {
    for (std::uint32_t k = entry.last_key; k != kNoKey; k = previous_[k]) {
      if (listed_[k] == key) return false;
    }
    if (entry.keys + 1 < kListedKeys) {
      if (listed_.size() >= kNoKey || !platform::try_emplace_back(listed_, key)) return std::nullopt;
      if (!platform::try_emplace_back(previous_, entry.last_key)) {
        listed_.pop_back();
        return std::nullopt;
      }
      entry.last_key = static_cast<std::uint32_t>(listed_.size() - 1);
      return true;
    }
    // The point outgrows its list: its keys move to the index.
    for (std::uint32_t k = entry.last_key; k != kNoKey; k = previous_[k]) {
      if (!many_.add(listed_[k])) return std::nullopt;
    }
  }
  const auto added = many_.add(key);
  if (!added) return std::nullopt;
  return added->second;
}

SourceRenderResult<void> ContactPointIndex::insert(std::int64_t x, std::int64_t y, const SegmentIdentity& segment,
                                                   std::uint8_t mark, std::uint64_t width, ContactBudget& budget) {
  // One probe of the points: a point or key is entered before it is charged. A refused charge
  // ends the analysis, so the index is not read again after one.
  const ContactPoint point{x, y};
  const auto at = points_.add(point);
  if (!at) return std::unexpected(contact_budget_error());
  const auto [number, fresh_point] = *at;
  if (fresh_point) {
    const auto entry = add_entry(point);
    if (!entry || !platform::try_emplace_back(entry_of_point_, *entry)) return std::unexpected(contact_budget_error());
  }
  return insert_into(entry_of_point_[number], fresh_point, segment, mark, width, budget);
}

// Saves the point lookup when the caller has numbered the points. x and y are read on a site's
// first use alone, so a site must stand for one point, and a point entered under two sites would
// come out of collapse_point_index twice.
SourceRenderResult<void> ContactPointIndex::insert_at_site(std::uint32_t site, std::int64_t x, std::int64_t y,
                                                           const SegmentIdentity& segment, std::uint8_t mark,
                                                           std::uint64_t width, ContactBudget& budget) {
  if (site >= entry_of_site_.size()) return std::unexpected(contact_invalid("native junction site is absent"));
  const bool fresh_point = entry_of_site_[site] == kNoKey;
  if (fresh_point) {
    const auto entry = add_entry(ContactPoint{x, y});
    if (!entry) return std::unexpected(contact_budget_error());
    entry_of_site_[site] = *entry;
  }
  return insert_into(entry_of_site_[site], fresh_point, segment, mark, width, budget);
}

SourceRenderResult<void> ContactPointIndex::insert_into(std::uint32_t id, bool fresh_point,
                                                        const SegmentIdentity& segment, std::uint8_t mark,
                                                        std::uint64_t width, ContactBudget& budget) {
  constexpr std::uint64_t kWide = std::uint64_t{1} << 32;
  // Refused before the narrowing below, where slot 4294967301 would become 5 and pass for another
  // segment.
  if (segment.slot >= kWide || segment.from >= kWide || segment.to >= kWide) {
    return std::unexpected(contact_budget_error());
  }
  const Key key{id, static_cast<std::uint32_t>(segment.slot), static_cast<std::uint32_t>(segment.from),
                static_cast<std::uint32_t>(segment.to), mark};
  Entry& entry = entries_[id];
  const auto fresh_key = enter(entry, key);
  if (!fresh_key) return std::unexpected(contact_budget_error());
  // A repeated key costs nothing and leaves max_width as it was, so the width given with its first
  // insert counts.
  if (!*fresh_key) return {};
  HashCharge charge = entry.charge();
  if (auto ok = charge.reserve_one(budget); !ok) return ok;
  entry.max_width = std::max(entry.max_width, width);
  charge.inserted();
  if (charge.items >= kWide || charge.capacity >= kWide) return std::unexpected(contact_budget_error());
  entry.keep(charge);
  if (fresh_point) {
    if (auto ok = outer_.reserve_one(budget); !ok) return ok;
    outer_.inserted();
  }
  return {};
}

struct PointIndexAccess {
  static const std::vector<ContactPoint>& points(const ContactPointIndex& index) { return index.entry_points_; }
  static std::vector<ContactPointIndex::Entry>& entries(ContactPointIndex& index) { return index.entries_; }
  static void clear(ContactPointIndex& index) { index = ContactPointIndex{}; }
};

// An entry becomes a site with its largest width and its number of distinct keys: three keys of
// widths 1, 3 and 2 give width 3 and count 3. Point by point, the site is charged before that
// point's keys are credited, and an error midway leaves the budget partly moved.
SourceRenderResult<JunctionMap> collapse_point_index(ContactPointIndex&& index, HashCharge& charge,
                                                     ContactBudget& budget) {
  const auto& points = PointIndexAccess::points(index);
  auto& entries = PointIndexAccess::entries(index);
  // Points are distinct, so sorting them with their numbers gives the point order.
  std::vector<std::pair<ContactPoint, std::uint32_t>> order;
  if (!platform::try_reserve(order, points.size())) return std::unexpected(contact_budget_error());
  for (std::uint32_t i = 0; i < points.size(); ++i) order.emplace_back(points[i], i);
  std::sort(order.begin(), order.end());
  JunctionMap::container sites;
  if (!platform::try_reserve(sites, order.size())) return std::unexpected(contact_budget_error());
  for (const auto& [point, i] : order) {
    ContactPointIndex::Entry& entry = entries[i];
    if (auto ok = charge.reserve_one(budget); !ok) return platform::forward_error(ok);
    // Points come in order, so each site goes in at the end.
    sites.emplace_back(point, JunctionSite{entry.max_width, entry.keys, false});
    charge.inserted();
    HashCharge keys = entry.charge();
    if (auto ok = keys.release(budget); !ok) return platform::forward_error(ok);
  }
  // points and entries refer into the index, so it is cleared after their last use.
  PointIndexAccess::clear(index);
  return JunctionMap::from_sorted(std::move(sites));
}

}  // namespace norvex::schematic::source_contacts
