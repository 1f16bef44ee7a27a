#pragma once

// The lookup tables of one contact analysis keyed by point (or by a point and more): a table of
// rows sorted once and then bisected, for what is complete before it is read, and a flat hash
// index numbering keys in the order they were added, for what grows while it is read. Neither
// is ever walked in hash order: the index's keys are walked in the order they came, and every
// walk in point order sorts first, so no result depends on hash order or addresses. Both are
// working memory, outside the contact budget; the tables they replace are charged as before.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "schematic/contacts/source_contacts/connection.hpp"

namespace norvex::schematic::source_contacts {

inline std::uint64_t mix_hash(std::uint64_t h, std::uint64_t v) { return core::WordHash{}({h, v}); }

struct ContactPointHash {
  std::uint64_t operator()(const ContactPoint& p) const {
    return mix_hash(mix_hash(0, static_cast<std::uint64_t>(p.x)), static_cast<std::uint64_t>(p.y));
  }
};

// Rows (`point` first) sorted by point, rows of one point in the order they were given.
template <class Row>
class SortedPointRows {
 public:
  void assign(std::vector<Row> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.point < b.point; });
    rows_ = std::move(rows);
  }
  // The rows at the point, in the order given.
  std::span<const Row> at(ContactPoint p) const {
    auto [from, to] = std::equal_range(rows_.begin(), rows_.end(), p, Less{});
    return {rows_.data() + (from - rows_.begin()), static_cast<std::size_t>(to - from)};
  }
  // The first row at the point, or null.
  const Row* find(ContactPoint p) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), p, Less{});
    return it != rows_.end() && it->point == p ? &*it : nullptr;
  }
  bool contains(ContactPoint p) const { return find(p) != nullptr; }
  // The place of a row in the table (for per-row marks kept beside it).
  std::uint64_t place(const Row* row) const { return static_cast<std::uint64_t>(row - rows_.data()); }
  std::span<const Row> rows() const { return rows_; }
  std::span<Row> rows() { return rows_; }

 private:
  struct Less {
    bool operator()(const Row& r, const ContactPoint& p) const { return r.point < p; }
    bool operator()(const ContactPoint& p, const Row& r) const { return p < r.point; }
  };
  std::vector<Row> rows_;
};

// A map from points to values held as one array sorted by point, with the interface of an
// ordered map: lookups bisect, a walk goes in point order, and building it from points that come
// in order appends. An insert elsewhere moves the later entries, which suits small tables; a
// large one is built in order (or merged from sorted parts).
template <class Value>
class SortedPointMap {
 public:
  using key_type = ContactPoint;
  using mapped_type = Value;
  using value_type = std::pair<ContactPoint, Value>;
  using container = std::vector<value_type>;
  using iterator = typename container::iterator;
  using const_iterator = typename container::const_iterator;
  using size_type = std::size_t;

  SortedPointMap() = default;
  // Entries in any order; of equal points the first is kept, as an ordered map keeps it.
  template <class It>
  SortedPointMap(It first, It last) : rows_(first, last) {
    std::stable_sort(rows_.begin(), rows_.end(), [](const value_type& a, const value_type& b) { return a.first < b.first; });
    rows_.erase(std::unique(rows_.begin(), rows_.end(), [](const value_type& a, const value_type& b) { return a.first == b.first; }),
                rows_.end());
  }
  SortedPointMap(std::initializer_list<value_type> rows) : SortedPointMap(rows.begin(), rows.end()) {}
  // Rows already sorted by point, each point once.
  static SortedPointMap from_sorted(container rows) {
    SortedPointMap map;
    map.rows_ = std::move(rows);
    return map;
  }

  iterator begin() { return rows_.begin(); }
  iterator end() { return rows_.end(); }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  size_type size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  iterator lower_bound(const ContactPoint& p) {
    return std::lower_bound(rows_.begin(), rows_.end(), p, [](const value_type& r, const ContactPoint& v) { return r.first < v; });
  }
  const_iterator lower_bound(const ContactPoint& p) const {
    return std::lower_bound(rows_.begin(), rows_.end(), p, [](const value_type& r, const ContactPoint& v) { return r.first < v; });
  }
  iterator find(const ContactPoint& p) {
    auto it = lower_bound(p);
    return it != rows_.end() && it->first == p ? it : rows_.end();
  }
  const_iterator find(const ContactPoint& p) const {
    auto it = lower_bound(p);
    return it != rows_.end() && it->first == p ? it : rows_.end();
  }
  bool contains(const ContactPoint& p) const { return find(p) != rows_.end(); }
  size_type count(const ContactPoint& p) const { return contains(p) ? 1 : 0; }
  Value& at(const ContactPoint& p) {
    auto it = find(p);
    if (it == rows_.end()) throw std::out_of_range("no entry at the point");
    return it->second;
  }
  const Value& at(const ContactPoint& p) const {
    auto it = find(p);
    if (it == rows_.end()) throw std::out_of_range("no entry at the point");
    return it->second;
  }
  template <class... Args>
  std::pair<iterator, bool> try_emplace(const ContactPoint& p, Args&&... args) {
    auto it = lower_bound(p);
    if (it != rows_.end() && it->first == p) return {it, false};
    return {rows_.emplace(it, p, Value(std::forward<Args>(args)...)), true};
  }
  // Inserts at the hint when the point belongs there, else where it belongs; an entry already
  // at the point is kept.
  iterator emplace_hint(const_iterator hint, const ContactPoint& p, Value value) {
    const bool after = hint == rows_.begin() || std::prev(hint)->first < p;
    const bool before = hint == rows_.end() || p < hint->first;
    if (after && before) return rows_.emplace(hint, p, std::move(value));
    return try_emplace(p, std::move(value)).first;
  }
  Value& operator[](const ContactPoint& p) { return try_emplace(p).first->second; }
  // Adds rows sorted by point, none at a point the map holds; false, the map unchanged, when
  // memory is refused.
  bool merge_sorted(const container& more) {
    if (more.empty()) return true;
    container merged;
    if (!platform::try_reserve(merged, rows_.size() + more.size())) return false;
    std::merge(rows_.begin(), rows_.end(), more.begin(), more.end(), std::back_inserter(merged),
               [](const value_type& a, const value_type& b) { return a.first < b.first; });
    rows_ = std::move(merged);
    return true;
  }

  friend bool operator==(const SortedPointMap&, const SortedPointMap&) = default;

 private:
  container rows_;
};

struct PointRow {
  ContactPoint point;
};
using SortedPoints = SortedPointRows<PointRow>;


// Marks the first vertex of each point of a vertex list (1) and its repeats (0). `scratch` is
// kept by the caller so that a walk over many lists allocates once.
inline void mark_first_occurrences(std::span<const ContactPoint> points, std::vector<std::uint8_t>& first,
                                   std::vector<std::uint32_t>& scratch) {
  first.assign(points.size(), 1);
  // Short lists, the usual wire, compare directly.
  if (points.size() <= 16) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (points[j] == points[i]) {
          first[i] = 0;
          break;
        }
      }
    }
    return;
  }
  scratch.resize(points.size());
  for (std::uint32_t i = 0; i < scratch.size(); ++i) scratch[i] = i;
  std::sort(scratch.begin(), scratch.end(), [&](std::uint32_t a, std::uint32_t b) {
    return points[a] < points[b] || (points[a] == points[b] && a < b);
  });
  for (std::size_t k = 1; k < scratch.size(); ++k) {
    if (points[scratch[k]] == points[scratch[k - 1]]) first[scratch[k]] = 0;
  }
}

// Distinct keys numbered 0, 1, ... in the order they were added, found through the core table of
// positions: a probe reads a key only when part of its hash agrees, so adding a new key reads
// none.
template <class Key, class Hash>
class FlatKeyIndex {
 public:
  static constexpr std::uint32_t kAbsent = 0xffffffffu;

  std::uint32_t find(const Key& key) const {
    const auto found = slots_.find(Hash{}(key), [&](std::size_t at) { return keys_[at] == key; });
    return found ? static_cast<std::uint32_t>(*found) : kAbsent;
  }
  // The key's number and whether it is new; nothing when memory is refused (the index is then
  // unchanged).
  std::optional<std::pair<std::uint32_t, bool>> add(const Key& key) {
    if (keys_.size() >= kAbsent - 1) return std::nullopt;
    const std::uint64_t h = Hash{}(key);
    const auto is_key = [&](std::size_t at) { return keys_[at] == key; };
    if (const auto found = slots_.find(h, is_key)) return std::pair{static_cast<std::uint32_t>(*found), false};
    if (!platform::try_emplace_back(keys_, key)) return std::nullopt;
    if (!slots_.try_insert(h, keys_.size() - 1, is_key)) {
      keys_.pop_back();
      return std::nullopt;
    }
    return std::pair{static_cast<std::uint32_t>(keys_.size() - 1), true};
  }
  // Room for this many keys without growing; false, the index unchanged, when memory is refused.
  bool reserve(std::uint64_t keys) {
    if (keys >= kAbsent - 1) return false;
    return platform::try_reserve(keys_, keys) &&
           platform::try_allocating([&] { slots_.reserve(keys); });
  }
  // The keys in the order they were added.
  const std::vector<Key>& keys() const { return keys_; }
  std::uint64_t size() const { return keys_.size(); }

 private:
  std::vector<Key> keys_;
  core::PositionSlots slots_;
};

// A corner of a connection (by table index) at a point.
struct CornerRow {
  ContactPoint point;
  std::uint64_t connection = 0;
};

// The connections with a corner at each point, found by hashing the point rather than by
// bisecting rows sorted by point: building it is one pass over the corners and a lookup reads
// one point's list, however many corners the sheet has.
class CornerIndex {
 public:
  // From corners in any order; each point lists its connections in the order of the rows (a
  // connection once per corner there). False, the index empty, when memory is refused.
  bool assign(const std::vector<CornerRow>& rows) {
    *this = CornerIndex{};
    if (rows.size() >= FlatKeyIndex<ContactPoint, ContactPointHash>::kAbsent - 1) return false;
    for (const CornerRow& row : rows) {
      if (row.connection >= FlatKeyIndex<ContactPoint, ContactPointHash>::kAbsent) return false;
    }
    std::vector<std::uint32_t> point_of_row;
    if (!points_.reserve(rows.size()) || !platform::try_reserve(point_of_row, rows.size())) return fail();
    for (const CornerRow& row : rows) {
      const auto added = points_.add(row.point);
      if (!added) return fail();
      point_of_row.push_back(added->first);
    }
    if (!platform::try_allocating([&] {
          start_.assign(points_.size() + 1, 0);
          connections_.resize(rows.size());
        })) {
      return fail();
    }
    for (const std::uint32_t point : point_of_row) ++start_[point + 1];
    for (std::uint64_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
    std::vector<std::uint32_t> next;
    if (!platform::try_allocating([&] { next.assign(start_.begin(), start_.end() - 1); })) return fail();
    for (std::uint64_t r = 0; r < rows.size(); ++r) {
      connections_[next[point_of_row[r]]++] = static_cast<std::uint32_t>(rows[r].connection);
    }
    return true;
  }
  // The connections with a corner at the point, in row order.
  std::span<const std::uint32_t> at(ContactPoint p) const {
    const std::uint32_t point = points_.find(p);
    if (point == points_.kAbsent) return {};
    return std::span<const std::uint32_t>(connections_).subspan(start_[point], start_[point + 1] - start_[point]);
  }
  // Frees the index; it finds nothing after.
  void clear() { *this = CornerIndex{}; }

 private:
  bool fail() {
    *this = CornerIndex{};
    return false;
  }
  FlatKeyIndex<ContactPoint, ContactPointHash> points_;
  // The connections of point k are connections_[start_[k], start_[k + 1]).
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> connections_;
};

}  // namespace norvex::schematic::source_contacts
