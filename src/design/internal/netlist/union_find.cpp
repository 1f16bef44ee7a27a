/*
 * Joins connectivity points into groups with a disjoint-set forest. Each distinct point has a
 * number, which is its index in both keys_ and parents_, and slots_ is an open-addressed hash
 * table leading from a point to its number. Points are looked up first, room is then reserved, and
 * only then are new points added, so a failed reservation records no new point. Roots are found by
 * following parents, and each search shortens the path it walked.
 */
#include "design/internal/netlist/union_find.hpp"

#include <algorithm>
#include <bit>
#include <span>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::netlist {
namespace {

// Indices are held in 32 bits; the net_items ceiling is far below that.
constexpr std::uint64_t kIndexCeiling = 0xFFFFFFFEULL;

}  // namespace

std::size_t PointHash::operator()(const ConnectivityPoint& key) const noexcept {
  const std::uint64_t words[4] = {static_cast<std::uint64_t>(key.x), static_cast<std::uint64_t>(key.y),
                                  static_cast<std::uint64_t>(key.x_frac), static_cast<std::uint64_t>(key.y_frac)};
  return core::hash_words(words);
}

// The cap keeps every number plus one, the form stored in slots_, within 32 bits: at most
// 0xFFFFFFFE keys give a highest number of 0xFFFFFFFD.
UnionFind::UnionFind(std::uint64_t max_items) : max_items_(std::min(max_items, kIndexCeiling)) {}

std::uint64_t UnionFind::slot_of(const ConnectivityPoint& key) const {
  // The mask replaces a modulo because the table size is a power of two. The table must not be
  // empty here.
  return PointHash{}(key) & (slots_.size() - 1);
}

UnionFind::Probe UnionFind::probe(const ConnectivityPoint& key) const {
  if (slots_.empty()) return {};
  const std::uint64_t mask = slots_.size() - 1;
  // Linear probing that wraps at the end of the table; it stops because at least half of the slots
  // are empty.
  for (std::uint64_t slot = slot_of(key);; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    // Zero marks an empty slot, hence numbers are stored plus one. The slot returned is where add
    // may place the key.
    if (entry == 0) return {std::nullopt, slot};
    if (keys_[entry - 1] == key) return {entry - 1, slot};
  }
}

DesignResult<void> UnionFind::grow_index(std::uint64_t required) {
  // The table stays at most half full.
  const std::uint64_t wanted = std::bit_ceil(std::max<std::uint64_t>(required * 2, 16));
  // 8 keys need 16 slots; 9 need 18, rounded up to 32.
  if (wanted <= slots_.size()) return {};
  std::vector<std::uint32_t> grown;
  // The new table is reserved on the side, so a failure leaves the old index intact.
  if (auto reserved = reserve_items(grown, wanted, kUnionFindPhase, "net_item_index", required); !reserved) {
    return reserved;
  }
  grown.assign(wanted, 0);
  slots_.swap(grown);
  const std::uint64_t mask = slots_.size() - 1;
  // Every key is placed anew, as its slot depends on the table size. The keys are distinct, so
  // looking for an empty slot is enough.
  for (std::uint32_t index = 0; index < keys_.size(); ++index) {
    std::uint64_t slot = slot_of(keys_[index]);
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = index + 1;
  }
  return {};
}

DesignResult<void> UnionFind::reserve(std::uint64_t n) {
  std::uint64_t required = 0;
  if (core::add_wraps(keys_.size(), n, &required)) {
    auto overflow = checked_add(keys_.size(), n, kUnionFindPhase, "net_items");
    return platform::forward_error(overflow);
  }
  if (required > max_items_) {
    return std::unexpected(limit_exceeded(kUnionFindPhase, "net_items", required, max_items_));
  }
  // Nearly every call finds the room there already: every point is joined a key or two at a time.
  if (n == 0 || (slots_.size() >= std::max<std::uint64_t>(required * 2, 16) &&
                 parents_.capacity() - parents_.size() >= n && keys_.capacity() - keys_.size() >= n)) {
    return {};
  }
  // If a later reservation fails, the larger index may stay: it was rebuilt from the keys present
  // and remains valid.
  if (auto grown = grow_index(required); !grown) return grown;
  if (auto grown = reserve_more(parents_, n, kUnionFindPhase, "net_item_parents"); !grown) return grown;
  return reserve_more(keys_, n, kUnionFindPhase, "net_item_keys");
}

// Requires that the key is absent and that reserve has made room, so neither push_back reallocates
// and keys_ and parents_ keep the same length.
std::uint32_t UnionFind::add(const ConnectivityPoint& key, std::uint64_t slot, std::uint64_t slots_before) {
  const auto index = static_cast<std::uint32_t>(keys_.size());
  const std::uint64_t mask = slots_.size() - 1;
  // A slot found before the table grew means nothing in the new one, so the search restarts from
  // the key's hash.
  if (slots_.size() != slots_before) slot = slot_of(key);
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = index + 1;
  keys_.push_back(key);
  // A new point is its own parent, that is, the root of a group of one.
  parents_.push_back(index);
  return index;
}

std::uint32_t find_root_compressing(std::vector<std::uint32_t>& parents, std::uint32_t index) {
  std::uint32_t top = index;
  while (parents[top] != top) top = parents[top];
  // The second walk points each entry passed straight at the root: with 3 -> 2 -> 1, a search from
  // 3 leaves both 3 and 2 pointing at 1.
  while (parents[index] != top) {
    const std::uint32_t next = parents[index];
    parents[index] = top;
    index = next;
  }
  return top;
}

std::uint32_t UnionFind::root(std::uint32_t index) { return find_root_compressing(parents_, index); }

// Adds the point if it is new and returns the key of its group's root. A later union may change
// that root, so the answer holds only until then.
DesignResult<ConnectivityPoint> UnionFind::ensure_key(const ConnectivityPoint& key) {
  auto number = key_number(key);
  if (!number) return platform::forward_error(number);
  const std::uint32_t top = root(*number);
  if (top >= keys_.size()) return std::unexpected(netlist_contract_error("connectivity root index has no key"));
  return keys_[top];
}

DesignResult<std::uint32_t> UnionFind::key_number(const ConnectivityPoint& key) {
  const Probe at = probe(key);
  // The ceiling is tested on every call, a present key reserving nothing.
  if (at.found) {
    if (keys_.size() > max_items_) {
      return std::unexpected(limit_exceeded(kUnionFindPhase, "net_items", keys_.size(), max_items_));
    }
    return *at.found;
  }
  const std::uint64_t slots_before = slots_.size();
  if (auto reserved = reserve(1); !reserved) return platform::forward_error(reserved);
  return add(key, at.slot, slots_before);
}

void UnionFind::unite_numbers(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t ra = root(a);
  const std::uint32_t rb = root(b);
  // The root of b becomes the root of the joined group, so the order of the arguments decides
  // which key ensure_key returns.
  if (ra != rb) parents_[ra] = rb;
}

DesignResult<void> UnionFind::unite(const ConnectivityPoint& a, const ConnectivityPoint& b) {
  const Probe at_a = probe(a);
  const Probe at_b = probe(b);
  // Two equal new points count once; two different new ones count as 2 and are reserved together,
  // so a failure adds neither.
  const std::uint64_t extra = (at_a.found ? 0 : 1) + (!at_b.found && !(b == a) ? 1 : 0);
  const std::uint64_t slots_before = slots_.size();
  if (auto reserved = reserve(extra); !reserved) return reserved;
  // A new b resumes its probe past the slot a may have just taken.
  const std::uint32_t ia = at_a.found ? *at_a.found : add(a, at_a.slot, slots_before);
  const std::uint32_t ib = at_b.found ? *at_b.found : (b == a ? ia : add(b, at_b.slot, slots_before));
  unite_numbers(ia, ib);
  return {};
}

}  // namespace norvex::design::internal::netlist
