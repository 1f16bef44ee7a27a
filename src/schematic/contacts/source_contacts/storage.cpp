/*
 * Keeps a running account of the bytes that lists and hash tables are modelled to occupy, and
 * stores contact paths against it. Each growth is put to the budget, and a refusal travels back as
 * an error result. The net charge and peak of a finished build can be recorded and charged again
 * without repeating it. Paths take vertices through the same budget, let identities claim them,
 * and work out their straight pieces from the corners when asked.
 */
#include "schematic/contacts/source_contacts/storage.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/checked_reserve.hpp"
#include "core/running_count.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();


// Gives the smallest bucket count that admits the capacity: 14 entries fit 16 buckets, while 15
// gives 15 * 8 / 7 = 17, rounded up to 32. The product wraps from 2^61 on, so callers pass the
// bound in hash_table_allocation_bytes first.
std::uint64_t buckets_for(std::uint64_t capacity) {
  if (capacity < 4) return 4;
  if (capacity < 8) return 8;
  if (capacity < 15) return 16;
  return std::bit_ceil(capacity * 8 / 7);
}

// The entries a table of that many buckets holds before it grows.
std::uint64_t held_by(std::uint64_t buckets) { return buckets <= 8 ? buckets - 1 : buckets / 8 * 7; }

}  // namespace

SourceRenderError contact_budget_error() { return SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}}; }

// Old and new bytes count together at the peak: with 500 of 1000 used, exchanging 500 for 600
// reaches 1100 and is refused. A refusal returns before any field changes.
SourceRenderResult<void> ContactBudget::exchange(std::uint64_t bytes, std::uint64_t released) {
  const core::CountAfter after = core::count_after(used, bytes, limit);
  const std::uint64_t charged = after.total;
  if (!after.within() || released > charged) return std::unexpected(contact_budget_error());
  used = charged - released;
  if (charged > high_water) high_water = charged;
  return {};
}

// Resets the high water to the present use, so that the peak read by end belongs to this build
// alone. Records on one budget must not overlap, since a second begin discards the peak seen so
// far.
BuildCharge BuildCharge::begin(ContactBudget& budget) {
  budget.high_water = budget.used;
  return BuildCharge{budget.used, budget.used, 0, false};
}

void BuildCharge::end(const ContactBudget& budget) {
  if (budget.used < start || budget.high_water < budget.used) return;
  high_water = budget.high_water;
  net = budget.used - start;
  recorded = true;
}

// False means the build has to be run again, not that it would be refused: it may still pass by
// growing its lists exactly.
bool BuildCharge::charge_again(ContactBudget& budget) const {
  // Shifted up by `shift`, every charge of the build still fits (each stood at most at the high
  // water), and a list that grew exactly then finds less headroom now, so grows exactly again.
  if (!recorded || budget.used < start || budget.used > budget.limit || high_water > budget.limit) return false;
  const std::uint64_t shift = budget.used - start;
  // With a start of 100, a high water of 900 and 250 used now, the shift is 150. A limit of 1100
  // leaves 200 above the old peak and passes; a limit of 1000 leaves 100 and does not.
  if (shift > budget.limit - high_water) return false;
  return budget.charge(net).has_value();
}

SourceRenderResult<void> ContactBudget::credit(std::uint64_t bytes) {
  if (bytes > used) return std::unexpected(contact_budget_error());
  used -= bytes;
  return {};
}

// Returns the capacity to store, already charged. At weight 100, with four items filling the list
// and 400 of 1000 used, doubling to 8 would take 800 of the 600 left, so it grows to 5: 900 at the
// peak, 500 afterwards.
SourceRenderResult<std::uint64_t> grow_list_capacity(std::uint64_t length, std::uint64_t capacity,
                                                     std::uint64_t extra, std::uint64_t weight,
                                                     ContactBudget& budget) {
  if (extra > kMax - length) return std::unexpected(contact_budget_error());
  const std::uint64_t needed = length + extra;
  if (capacity >= needed) return capacity;
  if (budget.used > budget.limit) return std::unexpected(contact_budget_error());
  const std::uint64_t headroom = budget.limit - budget.used;
  std::uint64_t proposed = std::max(capacity > kMax / 2 ? kMax : capacity * 2, needed);
  if (weight != 0 && proposed > headroom / weight) proposed = needed;
  if (weight != 0 && proposed > kMax / weight) return std::unexpected(contact_budget_error());
  if (auto ok = budget.exchange(proposed * weight, capacity * weight); !ok) return platform::forward_error(ok);
  return proposed;
}

// Replays the pushes one by one, because the charge depends on the headroom at each growth and not
// on the count alone. Steps charged before a refusal stay charged.
SourceRenderResult<std::uint64_t> charge_pushed_list(std::uint64_t count, std::uint64_t weight, ContactBudget& budget) {
  std::uint64_t capacity = 0;
  for (std::uint64_t length = 0; length < count; ++length) {
    auto grown = grow_list_capacity(length, capacity, 1, weight, budget);
    if (!grown) return platform::forward_error(grown);
    capacity = *grown;
  }
  return capacity;
}

std::optional<std::uint64_t> hash_table_allocation_bytes(std::uint64_t capacity, std::uint64_t weight) {
  if (capacity > (std::uint64_t{1} << 61) - 1) return std::nullopt;
  const std::uint64_t buckets = buckets_for(capacity);
  if (weight != 0 && buckets > (kMax - 15) / weight) return std::nullopt;
  const std::uint64_t data = (buckets * weight + 15) / 16 * 16;
  if (data > kMax - buckets - 16) return std::nullopt;
  return data + buckets + 16;
}

// The stored capacity is a load limit that buckets_for maps back to its own bucket count (7 to 8,
// 14 to 16), so the credit equals the earlier charge. Zero is answered here because the size
// function gives it 4 buckets.
std::uint64_t HashCharge::allocation_bytes() const {
  if (capacity == 0) return 0;
  return hash_table_allocation_bytes(capacity, weight).value_or(0);
}

SourceRenderResult<void> HashCharge::reserve_one(ContactBudget& budget) {
  if (items == kMax) return std::unexpected(contact_budget_error());
  if (capacity >= items + 1) return {};
  const auto grown = hash_table_allocation_bytes(items + 1, weight);
  if (!grown) return std::unexpected(contact_budget_error());
  if (auto ok = budget.exchange(*grown, allocation_bytes()); !ok) return ok;
  capacity = held_by(buckets_for(items + 1));
  return {};
}

SourceRenderResult<void> HashCharge::release(ContactBudget& budget) {
  // Has to precede the clearing below, as the bytes are computed from capacity.
  auto ok = budget.credit(allocation_bytes());
  items = 0;
  capacity = 0;
  return ok;
}

SourceRenderResult<ContactPath> ContactPath::make_single_point(const ContactOwner& owner, std::int64_t x,
                                                               std::int64_t y, ContactBudget& budget) {
  ContactPath path;
  path.owner = owner;
  path.single_point = true;
  if (auto ok = path.insert_vertex(x, y, 0, 0, budget); !ok) return platform::forward_error(ok);
  return path;
}

SourceRenderResult<ContactPath> ContactPath::from_points(const ContactOwner& owner,
                                                         std::span<const ContactPoint> points,
                                                         ContactBudget& budget) {
  if (owner.kind != ContactOwner::kWire && owner.kind != ContactOwner::kBus &&
      owner.kind != ContactOwner::kSignalHarness) {
    return std::unexpected(contact_invalid("native physical kind differs"));
  }
  const std::uint64_t count = points.size();
  // 2^57 * 128 is 2^64, so this bound keeps the charge from wrapping.
  if (count >= (std::uint64_t{1} << 57)) return std::unexpected(contact_budget_error());
  if (auto ok = budget.charge(count * 128); !ok) return platform::forward_error(ok);
  ContactPath path;
  path.owner = owner;
  core::reserve_bounded(path.vertices.items, count);
  path.vertices.capacity = count;
  for (std::uint64_t i = 0; i < count; ++i) {
    ContactVertex v;
    v.sequence = i;
    v.x = points[i].x;
    v.y = points[i].y;
    path.vertices.items.push_back(v);
  }
  path.next_sequence = count;
  return path;
}

// A position equal to the size appends. Sequences follow the order of creation, so after an
// insertion in the middle they no longer rise along the path.
SourceRenderResult<std::uint64_t> ContactPath::insert_vertex(std::int64_t x, std::int64_t y, std::uint8_t on_segment,
                                                             std::uint64_t position, ContactBudget& budget) {
  if (position > vertices.size()) return std::unexpected(contact_invalid("native junction insertion is outside path"));
  if (next_sequence == kMax) return std::unexpected(contact_budget_error());
  if (auto ok = vertices.reserve_one(budget); !ok) return platform::forward_error(ok);
  ContactVertex v;
  v.sequence = next_sequence++;
  v.x = x;
  v.y = y;
  v.on_segment = on_segment;
  vertices.items.insert(vertices.items.begin() + static_cast<std::ptrdiff_t>(position), v);
  return position;
}

namespace {

// Calls `piece` with each straight piece of the path in order (numbered from 1); stops at the
// first failure.
template <class Piece>
SourceRenderResult<void> for_each_segment(const ContactPath& path, Piece&& piece) {
  if (path.single_point) return {};
  const ContactVertex* previous = nullptr;
  std::uint64_t ordinal = 0;
  for (const ContactVertex& v : path.vertices.items) {
    // Skipped without becoming the previous vertex, so a claim inside a piece does not split it.
    if (v.on_segment != 0) continue;
    if (previous != nullptr && (previous->x != v.x || previous->y != v.y)) {
      ContactSegment s;
      s.from_sequence = previous->sequence;
      s.to_sequence = v.sequence;
      s.ordinal = ++ordinal;
      s.from_x = static_cast<std::int32_t>(previous->x);
      s.from_y = static_cast<std::int32_t>(previous->y);
      s.to_x = static_cast<std::int32_t>(v.x);
      s.to_y = static_cast<std::int32_t>(v.y);
      if (auto ok = piece(s); !ok) return ok;
    }
    // Moves on even when a repeated corner gave no piece: (0,0), (10,0), (10,0), (10,10) yields
    // pieces from sequence 0 to 1 and from 2 to 3.
    previous = &v;
  }
  return {};
}

}  // namespace

SourceRenderResult<BudgetedList<ContactSegment, 168>> ContactPath::segments(ContactBudget& budget) const {
  BudgetedList<ContactSegment, 168> out;
  if (auto ok = for_each_segment(*this, [&](const ContactSegment& s) { return out.push(s, budget); }); !ok) {
    return platform::forward_error(ok);
  }
  return out;
}

SourceRenderResult<void> ContactPath::append_segments(std::vector<ContactSegment>& out, ContactBudget& budget) const {
  const std::size_t before = out.size();
  auto ok = for_each_segment(*this, [&](const ContactSegment& s) -> SourceRenderResult<void> {
    if (!platform::try_emplace_back(out, s)) return std::unexpected(contact_budget_error());
    return {};
  });
  // Nothing is charged between the pieces, so charging them after they are in gives the same
  // charges, and the same refusal, as charging each on its way in.
  if (ok) {
    auto charged = charge_pushed_list(out.size() - before, 168, budget);
    if (!charged) ok = platform::forward_error(charged);
  }
  // Drops this path's rows only; those already in the shared list stay.
  if (!ok) out.resize(before);
  return ok;
}

// Prefers an unclaimed vertex at the point, then doubles a claimed one, then adds a vertex inside
// a piece. False means the point is not on the path, which stays unchanged.
SourceRenderResult<bool> ContactPath::claim_at_point(std::int64_t x, std::int64_t y, const ContactIdentity& identity,
                                                     ContactBudget& budget) {
  auto claim_new = [&](std::uint64_t position, std::uint8_t on_segment) -> SourceRenderResult<bool> {
    auto at = insert_vertex(x, y, on_segment, position, budget);
    if (!at) return platform::forward_error(at);
    vertices.items[*at].identity = identity;
    return true;
  };
  if (single_point) return claim_new(vertices.size(), 0);
  auto& list = vertices.items;
  for (auto& v : list) {
    if (v.identity.tag == ContactIdentity::kUnclaimed && v.x == x && v.y == y) {
      v.identity = identity;
      return true;
    }
  }
  for (std::uint64_t i = 0; i < list.size(); ++i) {
    // Every vertex at the point is claimed by now. The new one goes before the first and copies
    // its flag, so a doubled corner remains a corner and adds no piece.
    if (list[i].x == x && list[i].y == y) return claim_new(i, list[i].on_segment);
  }
  // Inside a piece between two of the path's own corners.
  std::uint64_t tested = 0;
  std::uint64_t previous = list.size();
  for (std::uint64_t i = 0; i < list.size(); ++i) {
    if (list[i].on_segment != 0) continue;
    if (previous != list.size()) {
      auto on = native_point_on_segment(x, y, list[previous].x, list[previous].y, list[i].x, list[i].y, 0);
      if (!on) return platform::forward_error(on);
      if (*on) return claim_new(tested + 1, 1);
      ++tested;
    }
    previous = i;
  }
  return false;
}

// Checks a vertex whose index the caller already has instead of searching. Nothing is inserted, so
// no budget is needed.
SourceRenderResult<void> ContactPath::claim_regular_junction(std::uint64_t index, std::int64_t x, std::int64_t y,
                                                             const ContactIdentity& identity) {
  if (index >= vertices.size()) return std::unexpected(contact_invalid("proven native regular junction is absent"));
  ContactVertex& v = vertices.items[index];
  if (single_point || v.on_segment == 1 || v.identity.tag != ContactIdentity::kUnclaimed || v.x != x || v.y != y) {
    return std::unexpected(contact_invalid("proven native regular junction differs"));
  }
  v.identity = identity;
  return {};
}

}  // namespace norvex::schematic::source_contacts
