#pragma once

// The spatial structures of one contact analysis: the region quadtree over boxes
// (`ContactSurface`), the index of the wire pieces meeting at each point (`ContactPointIndex`)
// and its collapsed form, the junction sites the painters place dots on (`JunctionMap`).
// The junction sites are walked in point order, so nothing drawn depends on hash order; the
// charges follow the hash layout the accounting models.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "schematic/contacts/source_contacts/connection.hpp"
#include "schematic/contacts/source_contacts/point_table.hpp"
#include "schematic/contacts/source_contacts/storage.hpp"

namespace norvex::schematic::source_contacts {

struct ContactBox {
  std::int64_t min_x = 0;
  std::int64_t min_y = 0;
  std::int64_t max_x = 0;
  std::int64_t max_y = 0;
  friend bool operator==(const ContactBox&, const ContactBox&) = default;
};
// The point grown by the tolerance in 32-bit contact units, each axis ordered.
ContactBox grown_point_box(std::int64_t x, std::int64_t y, std::uint32_t tolerance);

struct SurfaceNode {
  bool split = false;
  std::uint64_t children[4] = {0, 0, 0, 0};
  BudgetedList<std::uint64_t, 8> items;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  std::uint8_t depth = 0;
};

class ContactSurface {
 public:
  static constexpr std::uint64_t kSplitAt = 17;
  static constexpr std::uint8_t kMaxSplitDepth = 31;
  static constexpr std::size_t kStackLimit = 97;

  static SourceRenderResult<ContactSurface> create(std::int32_t w, std::int32_t h, const std::vector<ContactBox>* boxes,
                                                   ContactBudget& budget);
  // An insert drops the query grid.
  SourceRenderResult<void> insert(std::uint64_t box_index, ContactBudget& budget);
  // Called after the last insert. A box that lies across a node's centre lines stays in that
  // node, so in rows of wires the nodes on a centre line hold one wire per row and every query
  // passing them tests them all. The grid (working memory, not charged) hands a query only the
  // boxes of the cells it covers; they are visited in the tree's own order (each box's place in
  // the walk below), so every query gives what the tree gives. When its memory is refused the
  // tree answers alone.
  void build_query_grid();
  // Calls `visit(box_index)` for every box meeting the query, in the tree's order; `visit`
  // returns false to stop.
  template <class Visit>
  void query(const ContactBox& q, Visit&& visit) const;
  const std::vector<SurfaceNode>& nodes() const { return nodes_.items; }
  bool has_query_grid() const { return grid_.ready; }

 private:
  // A query covering more cells than this asks the tree.
  static constexpr std::uint64_t kGridQueryCells = 64;
  // A box covering more cells than this is kept in the wide list every query reads.
  static constexpr std::uint64_t kGridBoxCells = 8;
  struct QueryGrid {
    bool ready = false;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, cell = 1;
    std::uint64_t columns = 0, rows = 0;
    // Per box index its place in the tree's walk.
    std::vector<std::uint32_t> rank;
    // The boxes of each cell in walk order: cell c holds entries [start[c], start[c + 1]).
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> entries;
    // Boxes covering many cells, in walk order.
    std::vector<std::uint32_t> wide;
  };
  static bool meets(const ContactBox& q, const ContactBox& b) {
    return q.max_x >= b.min_x && b.max_x >= q.min_x && q.max_y >= b.min_y && b.max_y >= q.min_y;
  }
  template <class Visit>
  void tree_query(const ContactBox& q, Visit&& visit) const;
  template <class Visit>
  void grid_query(const ContactBox& q, Visit&& visit) const;
  SourceRenderResult<void> insert_at(std::uint64_t node, std::uint64_t box_index, ContactBudget& budget);
  int quadrant(const SurfaceNode& node, const ContactBox& box) const;
  BudgetedList<SurfaceNode, 88> nodes_;
  const std::vector<ContactBox>* boxes_ = nullptr;
  QueryGrid grid_;
};

template <class Visit>
void ContactSurface::query(const ContactBox& q, Visit&& visit) const {
  if (grid_.ready) {
    grid_query(q, visit);
  } else {
    tree_query(q, visit);
  }
}

// A box meeting the query lies inside every quadrant its node descends through, and the query
// reaches each of those, so the grid's candidates sorted by walk place are the tree's answer.
template <class Visit>
void ContactSurface::grid_query(const ContactBox& q, Visit&& visit) const {
  const QueryGrid& g = grid_;
  const std::int64_t qx0 = std::max(q.min_x, g.x0), qx1 = std::min(q.max_x, g.x1);
  const std::int64_t qy0 = std::max(q.min_y, g.y0), qy1 = std::min(q.max_y, g.y1);
  if (qx0 > qx1 || qy0 > qy1) return;  // every box lies inside the grid's extent
  const auto cx0 = static_cast<std::uint64_t>((qx0 - g.x0) / g.cell), cx1 = static_cast<std::uint64_t>((qx1 - g.x0) / g.cell);
  const auto cy0 = static_cast<std::uint64_t>((qy0 - g.y0) / g.cell), cy1 = static_cast<std::uint64_t>((qy1 - g.y0) / g.cell);
  const std::uint64_t cells = (cx1 - cx0 + 1) * (cy1 - cy0 + 1);
  if (cells > kGridQueryCells) {
    tree_query(q, visit);
    return;
  }
  const auto& boxes = *boxes_;
  if (cells == 1) {
    // One cell and the wide list, each in walk order: merged as they are read.
    const std::uint64_t c = cy0 * g.columns + cx0;
    const std::uint32_t* a = g.entries.data() + g.start[c];
    const std::uint32_t* a_end = g.entries.data() + g.start[c + 1];
    const std::uint32_t* w = g.wide.data();
    const std::uint32_t* w_end = w + g.wide.size();
    while (a != a_end || w != w_end) {
      std::uint32_t item;
      if (w == w_end || (a != a_end && g.rank[*a] < g.rank[*w])) {
        item = *a++;
      } else {
        item = *w++;
      }
      if (meets(q, boxes[item]) && !visit(static_cast<std::uint64_t>(item))) return;
    }
    return;
  }
  std::vector<std::uint32_t> found;
  for (std::uint64_t cy = cy0; cy <= cy1; ++cy) {
    for (std::uint64_t cx = cx0; cx <= cx1; ++cx) {
      const std::uint64_t c = cy * g.columns + cx;
      for (std::uint64_t e = g.start[c]; e < g.start[c + 1]; ++e) {
        if (meets(q, boxes[g.entries[e]])) found.push_back(g.entries[e]);
      }
    }
  }
  for (std::uint32_t item : g.wide) {
    if (meets(q, boxes[item])) found.push_back(item);
  }
  std::sort(found.begin(), found.end(), [&](std::uint32_t a, std::uint32_t b) { return g.rank[a] < g.rank[b]; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (std::uint32_t item : found) {
    if (!visit(static_cast<std::uint64_t>(item))) return;
  }
}

template <class Visit>
void ContactSurface::tree_query(const ContactBox& q, Visit&& visit) const {
  std::uint64_t stack[kStackLimit];
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const SurfaceNode& node = nodes_.items[stack[--top]];
    for (std::uint64_t item : node.items.items) {
      if (meets(q, (*boxes_)[item]) && !visit(item)) return;
    }
    if (node.split) {
      const std::int64_t cx = static_cast<std::int64_t>(node.x) + node.w / 2;
      const std::int64_t cy = static_cast<std::int64_t>(node.y) + node.h / 2;
      if (q.max_x >= cx && q.max_y >= cy) stack[top++] = node.children[0];
      if (q.min_y < cy && q.max_x >= cx) stack[top++] = node.children[3];
      if (q.min_x < cx && q.max_y >= cy) stack[top++] = node.children[1];
      if (q.min_y < cy && q.min_x < cx) stack[top++] = node.children[2];
    }
  }
}

// The wire pieces meeting at each point. A key is a segment and its mark (1 at the ends of a
// piece, 0 for the crossed segment of a T-contact).
class ContactPointIndex {
 public:
  SourceRenderResult<void> insert(std::int64_t x, std::int64_t y, const SegmentIdentity& segment, std::uint8_t mark,
                                  std::uint64_t width, ContactBudget& budget);
  // A point's distinct keys: how many, the widest first-recorded width, the room its own key
  // table has as the accounting models it (a `HashCharge` of 40-byte entries, kept small), and
  // the last key recorded there.
  struct Entry {
    std::uint64_t max_width = 0;
    std::uint32_t keys = 0;
    std::uint32_t room = 0;
    std::uint32_t last_key = kNoKey;
    HashCharge charge() const;
    void keep(const HashCharge& charge);
  };
  bool empty() const { return entries_.empty(); }
  // Room for about this many points, so that the index does not grow step by step; a hint,
  // ignored when its memory is refused.
  void reserve_points(std::uint64_t points);
  // Sites numbered 0 to count - 1 by the caller, each standing for one point that no insert
  // through the other form names: their inserts find the point by its number, not by hashing.
  // False when the memory is refused.
  bool use_sites(std::uint64_t count);
  // `insert` at the point of a numbered site.
  SourceRenderResult<void> insert_at_site(std::uint32_t site, std::int64_t x, std::int64_t y,
                                          const SegmentIdentity& segment, std::uint8_t mark, std::uint64_t width,
                                          ContactBudget& budget);

 private:
  friend struct PointIndexAccess;
  static constexpr std::uint32_t kNoKey = 0xffffffffu;
  // A point keeps its first keys in a list walked on each insert there; from this many on, they
  // are found through the index of keys instead.
  static constexpr std::uint32_t kListedKeys = 8;
  // A key at a point in 32-bit fields: slots and vertex sequences stay far below 2^32, since
  // the budget holds a sheet's vertices to about a million; a larger value is refused as the
  // budget refuses.
  struct Key {
    std::uint32_t point = 0;
    std::uint32_t slot = 0;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint8_t mark = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::uint64_t operator()(const Key& k) const;
  };
  // Whether the key is new at its point, entering it; nothing when memory is refused.
  std::optional<bool> enter(Entry& entry, const Key& key);
  // A new entry for the point, its number; nothing when memory is refused.
  std::optional<std::uint32_t> add_entry(ContactPoint point);
  // The insert at the point of an entry, `fresh_point` when it was just made.
  SourceRenderResult<void> insert_into(std::uint32_t entry, bool fresh_point, const SegmentIdentity& segment,
                                       std::uint8_t mark, std::uint64_t width, ContactBudget& budget);
  // The entries in the order first recorded and the point of each; the points named by value
  // (their entry by their number in `points_`) and the numbered sites' entries.
  std::vector<Entry> entries_;
  std::vector<ContactPoint> entry_points_;
  FlatKeyIndex<ContactPoint, ContactPointHash> points_;
  std::vector<std::uint32_t> entry_of_point_;
  std::vector<std::uint32_t> entry_of_site_;
  // The listed keys, each with the key listed before it at its point.
  std::vector<Key> listed_;
  std::vector<std::uint32_t> previous_;
  // Every key of the points with many.
  FlatKeyIndex<Key, KeyHash> many_;
  HashCharge outer_{64};
};

struct JunctionSite {
  std::uint64_t max_width = 0;
  std::uint64_t count = 0;
  bool manual = false;
  friend bool operator==(const JunctionSite&, const JunctionSite&) = default;
};

using JunctionMap = SortedPointMap<JunctionSite>;

// The collapsed index (consumed), charged at 40 bytes an entry; `charge` keeps the map's account.
SourceRenderResult<JunctionMap> collapse_point_index(ContactPointIndex&& index, HashCharge& charge,
                                                     ContactBudget& budget);

}  // namespace norvex::schematic::source_contacts
