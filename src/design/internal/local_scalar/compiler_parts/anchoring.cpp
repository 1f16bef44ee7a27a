/*
 * Joins the active named items of one sheet to the geometry they touch, working on a union-find
 * that the caller has already filled. A first pass goes item by item: a virtual item gets a free
 * point of its own, and a drawn one is united with its wire contacts or, lacking them, with a pin.
 * A second pass unites drawn items that lie close to each other. Both passes take candidates from
 * a cell index and then test the exact distance. A failure is returned at once and leaves the
 * joins made so far in the union-find.
 */
#include "design/internal/local_scalar/compiler_parts/anchoring.hpp"

#include <limits>
#include <unordered_set>

#include "design/internal/allocation_site.hpp"
#include "design/internal/connectivity/free_point.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using connectivity::CellGrid;
using netlist::UnionFind;

// The whole unit a composed coordinate falls in, rounded down (held within the signed 64-bit
// range): points within a tolerance of t fraction units lie at most tolerance_units(t) whole
// units apart on this scale, whatever their stored fractions.
std::int64_t unit_of(__int128 composed) {
  // Nearly every coordinate fits 64 bits, whose division is a multiplication rather than a call.
  if (composed >= std::numeric_limits<std::int64_t>::min() && composed <= std::numeric_limits<std::int64_t>::max()) {
    // Integer division truncates toward zero, so a negative value with a remainder needs one more
    // step down: 150000 gives 1, -150000 gives -1 - 1 = -2, and -200000 gives exactly -2.
    const auto narrow = static_cast<std::int64_t>(composed);
    return narrow / 100000 - (narrow % 100000 != 0 && narrow < 0 ? 1 : 0);
  }
  __int128 unit = composed / 100000;
  if (composed % 100000 != 0 && composed < 0) --unit;
  // Clamping keeps the order of units and never widens the gap between two of them, so a pair of
  // near points at the edge of the range still lands in near cells.
  if (unit > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (unit < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(unit);
}

connectivity::GridCell unit_cell(const ConnectivityPoint& p) {
  return {unit_of(netlist::composed_x(p)), unit_of(netlist::composed_y(p))};
}

// Points in whole-unit cells: which of them may lie within a tolerance of a point.
class UnitCellIndex {
 public:
  // `points[k]` for every k that `take(k)` admits, in ascending k.
  template <class Take>
  DesignResult<void> build(std::span<const ConnectivityPoint> points, Take&& take) {
    // At most one cell per point: the table is made once at that size rather than refiled as
    // it fills.
    if (auto room = grid_.reserve_rows(points.size(), "anchor_cells"); !room) return room;
    // Cells are counted first and filled in a second walk. Since place receives only k and not the
    // cell, the second walk must visit the same points in the same order, so take has to give the
    // same answer both times.
    for (std::uint32_t k = 0; k < points.size(); ++k) {
      if (!take(k)) continue;
      if (auto counted = grid_.count(unit_cell(points[k]), "anchor_cells"); !counted) return counted;
    }
    if (auto started = grid_.start_placing("anchor_cells"); !started) return started;
    for (std::uint32_t k = 0; k < points.size(); ++k) {
      if (take(k)) grid_.place(k);
    }
    return {};
  }

  // The candidates around a point, valid until the next question.
  DesignResult<std::span<const std::uint32_t>> around(const ConnectivityPoint& point, std::int64_t tolerance) {
    // The cells searched reach tolerance_units(tolerance) to each side, which makes the result a
    // superset: callers still have to test the exact distance. They also rely on ascending
    // positions, one to stop at the first match and the other for a binary search.
    const connectivity::GridCell cell = unit_cell(point);
    if (auto found = connectivity::grid_cell_range_into(1, cell.x, cell.y, connectivity::tolerance_units(tolerance),
                                                        grid_, candidates_);
        !found) {
      return platform::forward_error(found);
    }
    return std::span<const std::uint32_t>(candidates_);
  }

 private:
  CellGrid grid_;
  // Backs the span that around returns, so that the span outlives the call; the next call
  // overwrites it.
  std::vector<std::uint32_t> candidates_;
};

// Returns one row per active named item, in the order of the active indices. pin_roots[k] must
// belong to the k-th active pin, because k is a position in the active pin points here.
DesignResult<std::vector<AnchoredNamedItem>> anchor_items(LocalScalarContext& context, UnionFind& union_find,
                                                          connectivity::ConnectivityIndex& index,
                                                          std::span<const ConnectivityPoint> pin_roots,
                                                          std::int64_t tolerance) {
  const LocalScalarSources& sources = *context.sources;
  std::vector<AnchoredNamedItem> anchored;
  if (auto room =
          reserve_items(anchored, context.active_named_item_indices.size(), kLocalScalarPhase, "anchored_named_items");
      !room) {
    return platform::forward_error(room);
  }
  // The points of the drawn named items, which a virtual item's free point avoids: gathered when
  // the first virtual item asks, since most sheets have none.
  std::unordered_set<ConnectivityPoint, netlist::PointHash> occupied;
  // A separate flag is needed because a sheet with only virtual items leaves the set empty, and
  // testing for emptiness would walk the items again for each of them.
  bool gathered = false;

  auto active_points = active_pin_points(context, "anchor_cells");
  if (!active_points) return platform::forward_error(active_points);
  const std::vector<ConnectivityPoint>& pin_points = *active_points;
  UnitCellIndex pins;
  if (auto built = pins.build(pin_points, [](std::uint32_t) { return true; }); !built) {
    return platform::forward_error(built);
  }

  connectivity::FreePointSearch disconnected(+1, kLocalScalarPhase, "disconnected_root", "increment");
  for (const std::uint64_t i : context.active_named_item_indices) {
    const NamedItem& item = sources.named_items[i];
    if (item.virtual_item) {
      if (!gathered) {
        gathered = true;
        auto filled = with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
          site.mark("occupied_named_points", 1);
          // This covers the drawn items that the loop has yet to reach. Their points are not keyed
          // by this pass yet, so the union-find alone could not show that they are taken.
          for (const NamedItem& drawn : sources.named_items) {
            if (!drawn.virtual_item) occupied.insert(drawn.anchor);
          }
          return {};
        });
        if (!filled) return platform::forward_error(filled);
      }
      if (i > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(arithmetic_overflow(kLocalScalarPhase, "disconnected_root", "usize_to_i64"));
      }
      // The search starts at the least x with the item's index as y, hence the range check above.
      // For item 1 it starts at y = 1, and if that point is taken it moves on to y = 2.
      const ConnectivityPoint start{std::numeric_limits<std::int64_t>::min(), static_cast<std::int64_t>(i), 0, 0};
      auto point = disconnected.find(start, [&](const ConnectivityPoint& p) {
        return union_find.contains(p) || (!occupied.empty() && occupied.contains(p));
      });
      if (!point) return platform::forward_error(point);
      // Keying the point at once makes it count as taken when the next virtual item searches.
      if (auto keyed = union_find.ensure_key(*point); !keyed) return platform::forward_error(keyed);
      anchored.push_back({std::nullopt, i, *point, false, AnchoredNamedItem::kFloating});
      continue;
    }
    const ConnectivityPoint p = item.anchor;
    // The item's point is keyed before any query, so an item that touches nothing still has a root
    // of its own.
    if (auto keyed = union_find.ensure_key(p); !keyed) return platform::forward_error(keyed);
    DesignResult<std::vector<ConnectivityPoint>> contacts;
    // The kind decides what counts as a touch. With a tolerance of 20000, a net label a tenth of a
    // unit above the middle of a wire attaches, while a power port there does not. A port on the
    // middle stays floating, since only wire ends count for it.
    switch (item.kind) {
      case NamedItemKind::NetLabel:
        contacts = connectivity::find_wire_contacts_at(index, p, tolerance);
        break;
      case NamedItemKind::PowerPort:
      case NamedItemKind::CrossSheetConnector:
        contacts = connectivity::find_wire_contacts_strict(index, p, tolerance);
        break;
      case NamedItemKind::Port:
      case NamedItemKind::SheetEntry:
        contacts = connectivity::find_endpoint_matches(index, p, tolerance);
        break;
    }
    if (!contacts) return platform::forward_error(contacts);
    // Every contact is joined, so an item that touches two separate wires merges them into one
    // net.
    for (const ConnectivityPoint& contact : *contacts) {
      if (auto joined = union_find.unite(p, contact); !joined) return platform::forward_error(joined);
    }
    AnchoredNamedItem row{std::nullopt, i, p, false, AnchoredNamedItem::kFloating};
    if (!contacts->empty()) {
      row.attachment = AnchoredNamedItem::kWires;
    } else {
      // The first active pin within the tolerance is the least position among the candidates.
      auto candidates = pins.around(p, tolerance);
      if (!candidates) return platform::forward_error(candidates);
      // The whole candidate list is charged before the distance tests, even though the loop below
      // stops at the first pin that matches.
      if (auto charged = context.name_resolution_candidate_tests.charge(std::max<std::size_t>(candidates->size(), 1));
          !charged) {
        return platform::forward_error(charged);
      }
      for (const std::uint32_t k : *candidates) {
        if (!netlist::within_tolerance(pin_points[k], p, tolerance)) continue;
        // Only this one pin is joined. Others within the tolerance are left alone, and an item
        // that touches a wire never gets here.
        if (auto joined = union_find.unite(p, pin_roots[k]); !joined) return platform::forward_error(joined);
        row.contact = true;
        row.attachment = AnchoredNamedItem::kPin;
        break;
      }
    }
    anchored.push_back(row);
  }

  // Named items within the tolerance of each other are one, joined in the order of a walk over
  // every pair (the earlier item's point first).
  std::vector<ConnectivityPoint> points;
  if (auto room = reserve_items(points, anchored.size(), kLocalScalarPhase, "anchor_cells"); !room) {
    return platform::forward_error(room);
  }
  // Virtual rows are copied too, so that r means the same row in points and in anchored; the index
  // leaves them out through real.
  for (const AnchoredNamedItem& row : anchored) points.push_back(row.point);
  auto real = [&](std::uint32_t r) { return !sources.named_items[anchored[r].named_item].virtual_item; };
  UnitCellIndex items;
  if (auto built = items.build(points, real); !built) return platform::forward_error(built);
  for (std::uint32_t r = 0; r < anchored.size(); ++r) {
    if (!real(r)) continue;
    auto candidates = items.around(points[r], tolerance);
    if (!candidates) return platform::forward_error(candidates);
    // Dropping r itself and the rows before it means each pair is tested once. With candidates 1,
    // 2, 3 and r = 1, rows 2 and 3 are tested and two tests are charged; with r = 3 nothing is
    // left and one is charged.
    const auto later = std::upper_bound(candidates->begin(), candidates->end(), r);
    const auto yielded = static_cast<std::uint64_t>(candidates->end() - later);
    if (auto charged = context.name_resolution_candidate_tests.charge(std::max<std::uint64_t>(yielded, 1)); !charged) {
      return platform::forward_error(charged);
    }
    for (auto s = later; s != candidates->end(); ++s) {
      if (!netlist::within_tolerance(points[r], points[*s], tolerance)) continue;
      if (auto joined = union_find.unite(points[r], points[*s]); !joined)
        return platform::forward_error(joined);
      // This replaces an earlier kWires or kPin, while contact keeps its value. Closeness also
      // chains: with a tolerance of 20000, items at 0, 20000 and 40000 end up in one set although
      // the outer two are too far apart to match directly.
      anchored[r].attachment = AnchoredNamedItem::kNamedItem;
      anchored[*s].attachment = AnchoredNamedItem::kNamedItem;
    }
  }
  return anchored;
}

}  // namespace

DesignResult<std::vector<AnchoredNamedItem>> anchor_named_items(LocalScalarContext& context, UnionFind& union_find,
                                                                connectivity::ConnectivityIndex& index,
                                                                std::span<const ConnectivityPoint> pin_roots,
                                                                std::int64_t tolerance) {
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) {
    site.mark("anchored_named_items", context.active_named_item_indices.size());
    return anchor_items(context, union_find, index, pin_roots, tolerance);
  });
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
