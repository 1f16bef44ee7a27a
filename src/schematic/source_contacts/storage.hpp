#pragma once

// Contact storage: the one byte budget every table of one contact analysis grows under, the
// growth rules that charge it, the vertex lists on which contacts are found (`ContactPath`), the
// straight pieces derived from them and the connection records of wires, buses and harnesses.
//
// Tables are charged by the capacity the accounting models (doubling while the headroom allows,
// exact growth near the limit), while their storage grows geometrically, so that a table near
// the limit is never copied once per element.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source_contacts/connection.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

inline constexpr std::uint64_t kContactByteLimit = 134217728;

SourceRenderError contact_budget_error();

struct ContactBudget {
  std::uint64_t used = 0;
  std::uint64_t limit = kContactByteLimit;
  // The most the budget has stood at while a charge was made (the new allocation counted before
  // the old one is credited), since `BuildCharge::begin` last set it.
  std::uint64_t high_water = 0;

  // Charges `bytes` (the whole new allocation) and credits `released`, or fails with nothing
  // changed.
  SourceRenderResult<void> exchange(std::uint64_t bytes, std::uint64_t released);
  SourceRenderResult<void> charge(std::uint64_t bytes) { return exchange(bytes, 0); }
  // A credit larger than the charge so far is a broken account.
  SourceRenderResult<void> credit(std::uint64_t bytes);
};

// What one build of a structure charged, so that a later step needing the same structure again
// charges what building it again would, without building it: from `start` the build raised the
// budget by `net` and never stood above `high_water`.
struct BuildCharge {
  std::uint64_t start = 0;
  std::uint64_t high_water = 0;
  std::uint64_t net = 0;
  bool recorded = false;

  // Around the build, nothing else charged between the two calls.
  static BuildCharge begin(ContactBudget& budget);
  void end(const ContactBudget& budget);
  // A build from the budget's present state meets every charge the recorded one met, each
  // growth choosing what it chose then, when the budget has moved up by no more than the
  // headroom above the recorded high water: then the charge is made and true returned. Closer
  // to the limit (where lists grow exactly and a charge may be refused) nothing is charged and
  // false says that only building it again tells.
  bool charge_again(ContactBudget& budget) const;
};

// The list rule: the capacity a list of `length` elements (capacity `capacity`) takes for
// `extra` more, charged at `weight` bytes a slot. Returns the new modelled capacity.
SourceRenderResult<std::uint64_t> grow_list_capacity(std::uint64_t length, std::uint64_t capacity,
                                                     std::uint64_t extra, std::uint64_t weight,
                                                     ContactBudget& budget);

// The charges of a list grown one element at a time to `count` elements of `weight` bytes, as
// `BudgetedList::push` makes them; the list's modelled capacity.
SourceRenderResult<std::uint64_t> charge_pushed_list(std::uint64_t count, std::uint64_t weight, ContactBudget& budget);

// A list charged by its modelled capacity.
template <class T, std::uint64_t Weight>
struct BudgetedList {
  std::vector<T> items;
  std::uint64_t capacity = 0;

  SourceRenderResult<void> reserve_one(ContactBudget& budget) {
    auto grown = grow_list_capacity(items.size(), capacity, 1, Weight, budget);
    if (!grown) return platform::forward_error(grown);
    capacity = *grown;
    return {};
  }
  SourceRenderResult<void> push(T value, ContactBudget& budget) {
    if (auto ok = reserve_one(budget); !ok) return ok;
    items.push_back(std::move(value));
    return {};
  }
  // Credits the modelled capacity and empties the list.
  SourceRenderResult<void> release(ContactBudget& budget) {
    auto ok = budget.credit(capacity * Weight);
    items = {};
    capacity = 0;
    return ok;
  }
  std::uint64_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
};

// The bytes a hash table of `capacity` entries of `weight` bytes occupies; nothing for a
// capacity or size that does not fit.
std::optional<std::uint64_t> hash_table_allocation_bytes(std::uint64_t capacity, std::uint64_t weight);

// The accounting of one hash table: entries and free room as the bucket layout models them.
struct HashCharge {
  std::uint64_t items = 0;
  std::uint64_t capacity = 0;  // items + free room
  std::uint64_t weight = 0;

  explicit HashCharge(std::uint64_t entry_weight = 0) : weight(entry_weight) {}
  // Room for one more entry, charged by the bucket layout when the table must grow.
  SourceRenderResult<void> reserve_one(ContactBudget& budget);
  void inserted() { ++items; }
  std::uint64_t allocation_bytes() const;
  SourceRenderResult<void> release(ContactBudget& budget);
};

// A vertex of a path. Its owner is the path's: every vertex of a path belongs to what the path
// belongs to, so the row holds only what differs from vertex to vertex (a path walk then reads
// one cache line a vertex).
struct ContactVertex {
  ContactIdentity identity;  // tag 8 while unclaimed
  std::uint64_t sequence = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint8_t on_segment = 0;
};

// A straight piece between two vertices of one path, which owns both ends.
struct ContactSegment {
  std::uint64_t from_sequence = 0;
  std::uint64_t to_sequence = 0;
  std::uint64_t ordinal = 0;
  std::int32_t from_x = 0;
  std::int32_t from_y = 0;
  std::int32_t to_x = 0;
  std::int32_t to_y = 0;
};

struct ContactPath {
  BudgetedList<ContactVertex, 128> vertices;
  ContactOwner owner;
  std::uint64_t next_sequence = 0;
  bool single_point = false;

  static SourceRenderResult<ContactPath> make_single_point(const ContactOwner& owner, std::int64_t x, std::int64_t y,
                                                           ContactBudget& budget);
  // The points are contact units already.
  static SourceRenderResult<ContactPath> from_points(const ContactOwner& owner, std::span<const ContactPoint> points,
                                                     ContactBudget& budget);
  SourceRenderResult<std::uint64_t> insert_vertex(std::int64_t x, std::int64_t y, std::uint8_t on_segment,
                                                  std::uint64_t position, ContactBudget& budget);
  SourceRenderResult<BudgetedList<ContactSegment, 168>> segments(ContactBudget& budget) const;
  // The same pieces appended to `out`, charged as `segments` charges its own list.
  SourceRenderResult<void> append_segments(std::vector<ContactSegment>& out, ContactBudget& budget) const;
  // Claims a vertex at the point for the identity (inserting one where needed); false when the
  // point is on no piece of the path.
  SourceRenderResult<bool> claim_at_point(std::int64_t x, std::int64_t y, const ContactIdentity& identity,
                                          ContactBudget& budget);
  SourceRenderResult<void> claim_regular_junction(std::uint64_t index, std::int64_t x, std::int64_t y,
                                                  const ContactIdentity& identity);
};

struct ContactConnection {
  bool present = false;
  std::uint64_t slot = 0;
  std::uint64_t width = 0;
  ContactPath path;
  // The connection's pieces as the links found them: rows [attached_first, attached_first +
  // attached_count) of the sheet's one piece list (`MixedContacts::attached`).
  std::uint64_t attached_first = 0;
  std::uint64_t attached_count = 0;
  bool closed = false;
  std::uint8_t kind = 0;  // 0 wire, 1 bus, 2 signal harness
};

}  // namespace norvex::schematic::source_contacts
