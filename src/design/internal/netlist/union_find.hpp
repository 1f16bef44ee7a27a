#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::internal::netlist {

// A point of a sheet as its records store it: whole units (10 mils) and fractions of 1/100000
// of a unit, each signed. Two points are one key only when all four words are equal; a point
// is not normalised, so (1, 0) and (0, 100000) on an axis are different keys. Points order by
// x, y, x_frac, y_frac.
struct ConnectivityPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t x_frac = 0;
  std::int64_t y_frac = 0;
  friend auto operator<=>(const ConnectivityPoint&, const ConnectivityPoint&) = default;
};

// The hasher of points for the compile's hash tables (seeded once per process).
struct PointHash {
  std::size_t operator()(const ConnectivityPoint& point) const noexcept;
};

// The composed coordinates of a point: whole × 100000 + fraction, exact.
inline __int128 composed_x(const ConnectivityPoint& p) { return static_cast<__int128>(p.x) * 100000 + p.x_frac; }
inline __int128 composed_y(const ConnectivityPoint& p) { return static_cast<__int128>(p.y) * 100000 + p.y_frac; }

// Whether two points lie within `tolerance` fraction units of each other on both axes (not a
// Euclidean distance), computed exactly.
inline bool within_tolerance(const ConnectivityPoint& a, const ConnectivityPoint& b, std::int64_t tolerance) {
  const __int128 dx = composed_x(a) - composed_x(b);
  const __int128 dy = composed_y(a) - composed_y(b);
  return (dx < 0 ? -dx : dx) <= tolerance && (dy < 0 ? -dy : dy) <= tolerance;
}

// The root of `index` in a forest of parent indices, every index on the way pointed straight at
// it afterwards.
std::uint32_t find_root_compressing(std::vector<std::uint32_t>& parents, std::uint32_t index);

inline constexpr std::string_view kUnionFindPhase = "netlist_union_find";

// The sets of sheet points that are electrically one. Every join the per-sheet compiler finds
// unites two points; the key of a set's root names the net being made. The root of the second
// point's set becomes the root of a joined set, so callers that join in the same order always
// get the same roots.
class UnionFind {
 public:
  // An empty structure holding at most `max_items` keys (the net_items ceiling).
  explicit UnionFind(std::uint64_t max_items);

  // Room for `n` more keys: LimitExceeded when the keys would pass the ceiling, AllocationFailed
  // naming the index, the parents or the keys. Capacity grows geometrically.
  DesignResult<void> reserve(std::uint64_t n);
  // The point of the root of the key's set, the key added as a set of its own when absent.
  DesignResult<ConnectivityPoint> ensure_key(const ConnectivityPoint& key);
  // Joins the sets of a and b, each added when absent (a first).
  DesignResult<void> unite(const ConnectivityPoint& a, const ConnectivityPoint& b);

  // The same by the numbers keys() gives them, for a caller that keeps the number of each key it
  // has met rather than looking the key up again: the number of the key, added when absent, and
  // the join of two keys' sets (the second's root the joined root).
  DesignResult<std::uint32_t> key_number(const ConnectivityPoint& key);
  void unite_numbers(std::uint32_t a, std::uint32_t b);
  const ConnectivityPoint& root_of_number(std::uint32_t number) { return keys_[root(number)]; }

  bool contains(const ConnectivityPoint& key) const { return find(key).has_value(); }
  std::uint64_t size() const { return keys_.size(); }
  const std::vector<ConnectivityPoint>& keys() const { return keys_; }

 private:
  // Where a key is, or the slot its probe ended at.
  struct Probe {
    std::optional<std::uint32_t> found;
    std::uint64_t slot = 0;
  };
  Probe probe(const ConnectivityPoint& key) const;
  std::optional<std::uint32_t> find(const ConnectivityPoint& key) const { return probe(key).found; }
  // Adds a key known to be absent, within reserved room, its probe resumed at `slot` unless the
  // table has been refiled since (`slots_before` is its size when the probe was made).
  std::uint32_t add(const ConnectivityPoint& key, std::uint64_t slot, std::uint64_t slots_before);
  std::uint32_t root(std::uint32_t index);
  std::uint64_t slot_of(const ConnectivityPoint& key) const;
  DesignResult<void> grow_index(std::uint64_t required);

  std::vector<ConnectivityPoint> keys_;
  std::vector<std::uint32_t> parents_;
  // Open addressing: each slot holds a key's index plus one, 0 when empty; at most half full.
  std::vector<std::uint32_t> slots_;
  std::uint64_t max_items_ = 0;
};

}  // namespace norvex::design::internal::netlist
