#pragma once

// The spatial structures of one contact analysis: the region quadtree over boxes
// (`ContactSurface`), the index of the wire pieces meeting at each point (`ContactPointIndex`)
// and its collapsed form, the junction sites the painters place dots on (`JunctionMap`).
// Ordered maps keep every walk in point order, so nothing depends on hash order; the charges
// follow the hash layout the accounting models.

#include <cstdint>
#include <map>
#include <vector>

#include "schematic/source_contacts/connection.hpp"
#include "schematic/source_contacts/storage.hpp"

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
  SourceRenderResult<void> insert(std::uint64_t box_index, ContactBudget& budget);
  // Calls `visit(box_index)` for every box meeting the query, in the tree's order; `visit`
  // returns false to stop.
  template <class Visit>
  void query(const ContactBox& q, Visit&& visit) const;
  const std::vector<SurfaceNode>& nodes() const { return nodes_.items; }

 private:
  SourceRenderResult<void> insert_at(std::uint64_t node, std::uint64_t box_index, ContactBudget& budget);
  int quadrant(const SurfaceNode& node, const ContactBox& box) const;
  BudgetedList<SurfaceNode, 88> nodes_;
  const std::vector<ContactBox>* boxes_ = nullptr;
};

template <class Visit>
void ContactSurface::query(const ContactBox& q, Visit&& visit) const {
  std::uint64_t stack[kStackLimit];
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const SurfaceNode& node = nodes_.items[stack[--top]];
    for (std::uint64_t item : node.items.items) {
      const ContactBox& b = (*boxes_)[item];
      if (q.max_x >= b.min_x && b.max_x >= q.min_x && q.max_y >= b.min_y && b.max_y >= q.min_y) {
        if (!visit(item)) return;
      }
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

// A key of the point index: a segment and its mark (1 at the ends of a piece, 0 for the
// crossed segment of a T-contact).
struct PointKey {
  SegmentIdentity segment;
  std::uint8_t mark = 0;
  friend auto operator<=>(const PointKey&, const PointKey&) = default;
};

class ContactPointIndex {
 public:
  SourceRenderResult<void> insert(std::int64_t x, std::int64_t y, const SegmentIdentity& segment, std::uint8_t mark,
                                  std::uint64_t width, ContactBudget& budget);
  struct Entry {
    std::map<PointKey, std::uint64_t> keys;
    HashCharge charge{40};
  };
  const std::map<ContactPoint, Entry>& points() const { return points_; }
  bool empty() const { return points_.empty(); }

 private:
  friend struct PointIndexAccess;
  std::map<ContactPoint, Entry> points_;
  HashCharge outer_{64};
};

struct JunctionSite {
  std::uint64_t max_width = 0;
  std::uint64_t count = 0;
  bool manual = false;
  friend bool operator==(const JunctionSite&, const JunctionSite&) = default;
};

using JunctionMap = std::map<ContactPoint, JunctionSite>;

// The collapsed index (consumed), charged at 40 bytes an entry; `charge` keeps the map's account.
SourceRenderResult<JunctionMap> collapse_point_index(ContactPointIndex&& index, HashCharge& charge,
                                                     ContactBudget& budget);

}  // namespace norvex::schematic::source_contacts
