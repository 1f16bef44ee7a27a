// The links of a mixed sheet: the connections that touch grouped together, the bus entries a
// wire's corner on a bus implies, the T-contacts inside pieces, and which side (aggregate or
// scalar) each end stands on.

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include "platform/fallible_alloc.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/primitives/port_records.hpp"
#include "schematic/source_contacts/bus_signals.hpp"
#include "schematic/source_contacts/mixed_run.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts::mixed {

namespace {

using V = sch::SchRecordVariant;

// Files p as a contact in the middle of one piece of s. The key is the piece's two sequence
// numbers plus the slot, so the same point on two pieces of one connection gives two different
// keys. The checks come before both inserts, so an owner of another kind or with another slot
// leaves the indexes untouched.
SourceRenderResult<void> register_middle_point(Run& run, const ContactConnection& s, const ContactSegment& segment,
                                               ContactPoint p) {
  const ContactOwner& owner = s.path.owner;
  if (owner.kind != ContactOwner::kWire && owner.kind != ContactOwner::kBus && owner.kind != ContactOwner::kSignalHarness) {
    return std::unexpected(contact_invalid("native middle-array model is not physical"));
  }
  if (owner.slot != s.slot) return std::unexpected(contact_invalid("native middle-array source owner differs"));
  // Wires have an index of their own; buses and signal harnesses share the other one. Both
  // collecting passes below pair ends with sources by the same split.
  ContactPointIndex& index = owner.kind == ContactOwner::kWire ? run.wire_index : run.other_index;
  const SegmentIdentity key{segment.from_sequence, segment.to_sequence, s.slot};
  if (auto ok = index.insert(p.x, p.y, key, 1, s.width, run.budget); !ok) return ok;
  return index.insert(p.x, p.y, key, 0, s.width, run.budget);
}

bool piece_end(const ContactSegment& s, ContactPoint p) {
  return (s.from_x == p.x && s.from_y == p.y) || (s.to_x == p.x && s.to_y == p.y);
}

// The ends are ruled out first, so true means strictly between them. On a piece from (0,0) to
// (10,0), the point (10,0) gives false at once, while (5,0) goes on to the segment test.
SourceRenderResult<bool> inside_piece(const ContactSegment& s, ContactPoint p) {
  if (piece_end(s, p)) return false;
  return native_point_on_segment(p.x, p.y, s.from_x, s.from_y, s.to_x, s.to_y, 0);
}

// Group membership as linked lists: a merge appends the later group's members in O(1).
struct LinkGroups {
  // head, tail and next are indexed by connection, and head and tail hold good only at a group's
  // root. The value n in next marks the end of a list, which is why next starts filled with n and
  // each connection starts as a group of one.
  std::vector<std::uint64_t> parent, head, tail, next;
  explicit LinkGroups(std::uint64_t n) : parent(n), head(n), tail(n), next(n, n) {
    std::iota(parent.begin(), parent.end(), 0);
    std::iota(head.begin(), head.end(), 0);
    std::iota(tail.begin(), tail.end(), 0);
  }
  // Shortens the path while climbing: each step points i at its grandparent, so later lookups of
  // the same member are quicker. It writes to parent but never changes which root is found.
  std::uint64_t find(std::uint64_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  // Both arguments must be roots, and different ones; merging a group with itself would tie its
  // list into a ring. Only tail[d] moves, so a root stays the head of its own list. Members stand
  // in merge order, not sorted: the pairs (0,2) and (1,2) give the list 1, 0, 2.
  void merge_into(std::uint64_t d, std::uint64_t u) {
    next[tail[d]] = head[u];
    tail[d] = tail[u];
    parent[u] = d;
  }
};

}  // namespace

// Fills the index from the connections as they stand now, and appends to boxes_ and pieces_
// without clearing them, so it expects an empty index. Entry b of boxes_ and entry b of pieces_
// describe the same piece, and the surface knows a piece only by that b.
SourceRenderResult<void> PieceIndex::build(const Run& run, ContactBudget& budget) {
  const auto& cs = run.connections.items;
  std::vector<CornerRow> corner_rows;
  for (std::uint64_t i = 0; i < cs.size(); ++i) {
    for (const ContactVertex& v : cs[i].path.vertices.items) {
      if (v.on_segment != 0) continue;
      if (!platform::try_emplace_back(corner_rows, CornerRow{{v.x, v.y}, i})) return std::unexpected(contact_budget_error());
    }
    // A closed connection adds its corners but no pieces, so connections_at can find it while
    // pieces_at cannot.
    if (cs[i].closed) continue;
    for (std::uint64_t k = cs[i].attached_first; k < cs[i].attached_first + cs[i].attached_count; ++k) {
      const ContactSegment& s = run.attached[k];
      // The ends may come in either order, so they are sorted per axis: a piece from (10,5) to
      // (2,5) gets the box 2, 5, 10, 5.
      boxes_.push_back({std::min(s.from_x, s.to_x), std::min(s.from_y, s.to_y), std::max(s.from_x, s.to_x),
                        std::max(s.from_y, s.to_y)});
      pieces_.emplace_back(i, k);
    }
  }
  if (!corners_.assign(corner_rows)) return std::unexpected(contact_budget_error());
  // Brackets just the surface build, so that charge_again can repeat exactly that charge. The
  // corner table before it and the query grid after it stay outside the recorded amount.
  charge_ = BuildCharge::begin(budget);
  if (auto ok = build_surface(surface_, run, budget); !ok) return ok;
  charge_.end(budget);
  surface_->build_query_grid();
  return {};
}

// Writes to the surface passed in, not to surface_, so that charge_again can run the same build on
// a throwaway while the index itself stays const.
SourceRenderResult<void> PieceIndex::build_surface(std::optional<ContactSurface>& surface, const Run& run,
                                                   ContactBudget& budget) const {
  auto created = ContactSurface::create(run.width, run.height, &boxes_, budget);
  if (!created) return platform::forward_error(created);
  surface = std::move(*created);
  for (std::uint64_t b = 0; b < boxes_.size(); ++b) {
    if (auto ok = surface->insert(b, budget); !ok) return ok;
  }
  return {};
}

// Lets a later pass pay for a surface as if it built its own, while its queries go on using
// surface_. If the recorded charge cannot be repeated, the build is run for real and its result
// dropped; only its charges and its error count.
SourceRenderResult<void> PieceIndex::charge_again(const Run& run, ContactBudget& budget) const {
  if (charge_.charge_again(budget)) return {};
  // Near the limit only a build tells what it charges, and where it is refused.
  std::optional<ContactSurface> again;
  return build_surface(again, run, budget);
}

// A hit means that p lies in the piece's box, not on the piece: a slanted piece from (0,0) to
// (10,10) is found for (9,1) too, so callers need an exact test. The result is a shared buffer
// that the next query overwrites. Sorting by connection, then piece, frees the order from the
// surface's own.
const std::vector<std::pair<std::uint64_t, std::uint64_t>>& PieceIndex::pieces_at(ContactPoint p) {
  found_pieces_.clear();
  surface_->query(ContactBox{p.x, p.y, p.x, p.y}, [&](std::uint64_t b) {
    found_pieces_.push_back(pieces_[b]);
    return true;
  });
  std::sort(found_pieces_.begin(), found_pieces_.end());
  return found_pieces_;
}

// Lists each connection with a corner at p or a piece whose box holds p, once and in table order.
// It refills the buffer of pieces_at too, so results of both die at the next call. It needs the
// corner table, so it must not be used after drop_corners.
const std::vector<std::uint64_t>& PieceIndex::connections_at(ContactPoint p) {
  found_connections_.clear();
  for (const std::uint32_t connection : corners_.at(p)) found_connections_.push_back(connection);
  for (const auto& [c, k] : pieces_at(p)) found_connections_.push_back(c);
  std::sort(found_connections_.begin(), found_connections_.end());
  found_connections_.erase(std::unique(found_connections_.begin(), found_connections_.end()), found_connections_.end());
  return found_connections_;
}

// Works in a fixed order: build the index, walk the vertices once for pairs and candidates, make
// the groups, then report a postponed refusal or generate the bus entries. Reordering these steps
// would change which error a bad sheet gives and how much budget is spent before it.
SourceRenderResult<void> resolve_mixed_links(Run& run) {
  auto& cs = run.connections.items;
  const std::uint64_t n = cs.size();
  PieceIndex& index = run.pieces;
  if (auto ok = index.build(run, run.budget); !ok) return ok;

  // Touching pairs of one kind, each found from a vertex of one on the other; merged in pair
  // order, the later group appended to the earlier one. The same walk gathers the bus entries
  // implied by a wire's corner on a bus, which are taken only once the groups are made: a
  // refusal met while gathering them waits until then, as if they were gathered in a walk of
  // their own after the groups.
  struct Candidate {
    std::uint64_t wire, bus, position;
    ContactPoint p;
  };
  std::vector<Candidate> candidates;
  std::optional<SourceRenderError> candidate_refusal;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  for (std::uint64_t a = 0; a < n; ++a) {
    bool gather = !candidate_refusal && cs[a].kind == 0 && !cs[a].closed;
    // Asked of each open wire until the first refusal, even of one that touches no bus. Only the
    // gathering stops; the search for touching pairs goes on, since the groups must still be made.
    if (gather && !cs[a].present) {
      candidate_refusal = contact_invalid("physical native Net source is absent");
      gather = false;
    }
    const auto& vs = cs[a].path.vertices.items;
    for (std::uint64_t k = 0; k < vs.size(); ++k) {
      const ContactPoint p{vs[k].x, vs[k].y};
      // The loop runs over the index's shared buffer, so its body must not query the index again.
      for (std::uint64_t b : index.connections_at(p)) {
        // Two connections that meet corner to corner find each other twice, once from each side.
        // Storing the smaller index first makes both finds equal, so the unique below leaves one.
        if (b != a && cs[b].kind == cs[a].kind) {
          auto on = endpoint_on_connection(cs[b], p.x, p.y, true);
          if (!on) return platform::forward_error(on);
          if (*on && !platform::try_emplace_back(pairs, std::min(a, b), std::max(a, b))) {
            return std::unexpected(contact_budget_error());
          }
        }
        // Candidates come only from a wire's vertices, so a bus corner on the middle of a wire
        // implies no entry. Errors in this part are kept for later, unlike those of the pair test
        // above, which return at once.
        if (!gather || cs[b].kind != 1 || cs[b].closed) continue;
        if (!cs[b].present) {
          candidate_refusal = contact_invalid("physical native Bus source is absent");
          gather = false;
          continue;
        }
        auto on = endpoint_on_connection(cs[b], p.x, p.y, true);
        if (!on) {
          candidate_refusal = on.error();
          gather = false;
          continue;
        }
        if (*on) candidates.push_back({a, b, k, p});
      }
    }
  }
  index.drop_corners();  // the walk was their last reader
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  // Charged before the arrays are made, so a refused budget stops here without allocating them.
  // The cost grows with n: 10 connections cost 320.
  if (auto ok = run.budget.charge(n * (24 + 8)); !ok) return ok;
  LinkGroups groups(n);
  for (const auto& [d, u] : pairs) {
    const std::uint64_t gd = groups.find(d), gu = groups.find(u);
    if (gd != gu) groups.merge_into(gd, gu);
  }
  // Roots are visited in ascending index, and a connection that touches nothing forms a group of
  // one, so each connection lands in exactly one group.
  for (std::uint64_t g = 0; g < n; ++g) {
    if (groups.parent[g] != g) continue;
    std::vector<std::uint64_t> members;
    for (std::uint64_t i = groups.head[g]; i != n; i = groups.next[i]) members.push_back(i);
    run.link_groups.push_back(std::move(members));
  }
  if (candidate_refusal) return std::unexpected(std::move(*candidate_refusal));

  // The walk gathered by wire, then vertex, then bus; entries are made by wire, then bus, then
  // vertex. If wire 0 meets bus 3 at vertex 0 and bus 2 at vertex 1, the entry for bus 2 comes
  // first.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.wire, a.bus, a.position) < std::tie(b.wire, b.bus, b.position);
  });
  // Keyed by slots and point, not by table index, so a wire that passes the same bus point at two
  // vertices gets one entry there. Duplicates are skipped before anything is charged.
  std::set<std::tuple<Slot, Slot, std::int64_t, std::int64_t>> seen;
  HashCharge seen_charge(32);
  for (const Candidate& c : candidates) {
    const Slot wire_slot = cs[c.wire].slot, bus_slot = cs[c.bus].slot;
    if (!seen.emplace(wire_slot, bus_slot, c.p.x, c.p.y).second) continue;
    if (auto ok = seen_charge.reserve_one(run.budget); !ok) return ok;
    seen_charge.inserted();
    const auto x = static_cast<std::int32_t>(c.p.x), y = static_cast<std::int32_t>(c.p.y);
    // The two identities differ only in their second field, 1 on the wire side and 0 on the bus
    // side; slots and point are the same, which ties the halves of one entry together.
    const ContactIdentity wire_side{7, 1, wire_slot, bus_slot, x, y};
    const ContactIdentity bus_side{7, 0, wire_slot, bus_slot, x, y};
    // An error and a plain false are different results here. False means the wire's path did not
    // take the claim at its own vertex, and that is turned into a refusal.
    auto claimed = cs[c.wire].path.claim_at_point(c.p.x, c.p.y, wire_side, run.budget);
    if (!claimed) return platform::forward_error(claimed);
    if (!*claimed) return std::unexpected(contact_invalid("native generated BusEntry Net attachment failed"));
    if (auto ok = run.bus_entry_buses.push({bus_side, {ContactOwner::of_slot(ContactOwner::kBus, bus_slot)}}, run.budget); !ok) {
      return ok;
    }
    if (auto ok = add_bus_entry_of_bus(run, bus_slot, bus_side); !ok) return ok;
    if (auto ok = run.generated.push({bus_side, wire_side, wire_slot, bus_slot, x, y}, run.budget); !ok) return ok;
  }
  return seen_charge.release(run.budget);
}

// Looks from each corner for pieces of other owners that hold it strictly inside. A wire ending at
// (5,0) on another wire's piece from (0,0) to (10,0) is filed on that piece; one ending at (10,0)
// is not, as the corners already meet there. The surface charge is taken again first.
SourceRenderResult<void> collect_segment_sources(Run& run) {
  const auto& cs = run.connections.items;
  PieceIndex& index = run.pieces;
  if (auto ok = index.charge_again(run, run.budget); !ok) return ok;
  for (std::uint64_t q = 0; q < cs.size(); ++q) {
    for (const ContactVertex& v : cs[q].path.vertices.items) {
      if (v.on_segment != 0) continue;
      const ContactPoint p{v.x, v.y};
      for (const auto& [s, k] : index.pieces_at(p)) {
        const ContactConnection& source = cs[s];
        // Wires match only wires, while buses and harnesses match one another. The presence check
        // that follows runs on a box hit, before the exact test.
        if (same_contact_owner(source.path.owner, cs[q].path.owner) || (source.kind == 0) != (cs[q].kind == 0)) continue;
        if (!source.present) return std::unexpected(contact_invalid("native segment source is absent"));
        auto on = inside_piece(run.attached[k], p);
        if (!on) return platform::forward_error(on);
        if (*on) {
          if (auto ok = register_middle_point(run, source, run.attached[k], p); !ok) return ok;
        }
      }
    }
  }
  return {};
}

// Does the same for visible part ends of kinds 0 to 2, but which connections qualify depends on
// the kind of the end and on whether it is aggregate.
SourceRenderResult<void> collect_pin_middle_sources(Run& run) {
  const auto& cs = run.connections.items;
  PieceIndex& index = run.pieces;
  if (auto ok = index.charge_again(run, run.budget); !ok) return ok;
  for (std::uint64_t i = 0; i < run.ends.size(); ++i) {
    const PartEndpoint& e = run.ends.items[i];
    if (e.hidden || e.kind > 2) continue;
    auto slice = run.end_names_slice(i);
    if (!slice) return platform::forward_error(slice);
    bool aggregate = *slice;
    if (!aggregate && e.kind == 2) aggregate = endpoint_is_harness_side(run.d, 2, e.slot);
    const ContactPoint p{e.x, e.y};
    for (const auto& [s, k] : index.pieces_at(p)) {
      const ContactConnection& c = cs[s];
      bool candidate = false;
      // An end of kind 1 accepts all connections. A port takes a harness in either case, and
      // otherwise a bus if aggregate or a wire if not. Kind 0 takes any non-wire if aggregate,
      // else only wires.
      switch (e.kind) {
        case 1: candidate = true; break;
        case 2: candidate = c.kind == 2 || (aggregate ? c.kind == 1 : c.kind == 0); break;
        default: candidate = aggregate ? c.kind != 0 : c.kind == 0; break;
      }
      if (!candidate) continue;
      if (!c.present) return std::unexpected(contact_invalid("native pin middle source is absent"));
      auto on = inside_piece(run.attached[k], p);
      if (!on) return platform::forward_error(on);
      if (*on) {
        if (auto ok = register_middle_point(run, c, run.attached[k], p); !ok) return ok;
      }
    }
  }
  return {};
}

// The tests run from the end's own name and record to what is attached to it, and the first that
// says aggregate decides. An attached bus does not count here; only a connection of kind 2 does.
// For a port, the connection at its opposite end counts as well.
SourceRenderResult<bool> endpoint_is_aggregate(Run& run, std::uint64_t at) {
  const PartEndpoint& e = run.ends.items[at];
  auto slice = run.end_names_slice(at);
  if (!slice) return platform::forward_error(slice);
  if (*slice) return true;
  if (e.kind == 5) return true;
  if ((e.kind == 2 || e.kind == 3) && endpoint_is_harness_side(run.d, e.kind, e.slot)) return true;
  if (e.kind == 4) {
    const auto* entry = run.d.record(e.slot)->get_if<V::HarnessEntry>();
    if (entry != nullptr && !entry->harness_type.value.view().empty()) return true;
  }
  if (!e.physical_owner.is_none()) {
    auto linked = run.linked(e.physical_owner);
    if (!linked) return platform::forward_error(linked);
    if ((*linked)->kind == 2) return true;
  }
  if (e.kind != 2) return false;
  // A port's two ends sit side by side in the end list.
  const auto& ends = run.ends.items;
  const PartEndpoint* other = nullptr;
  // For at 0, at - 1 wraps to the largest value and fails the k < ends.size() test, so the first
  // end needs no case of its own. The slot check keeps a neighbouring port's end from being taken.
  for (std::uint64_t k : {at + 1, at - 1}) {
    if (at < ends.size() && k < ends.size() && ends[k].kind == 2 && ends[k].slot == e.slot && ends[k].port_end == 1 - e.port_end) {
      other = &ends[k];
    }
  }
  if (other == nullptr) return std::unexpected(contact_invalid("native opposite Port pin is absent"));
  if (other->physical_owner.is_none()) return false;
  auto linked = run.linked(other->physical_owner);
  if (!linked) return platform::forward_error(linked);
  return (*linked)->kind == 2;
}

}  // namespace norvex::schematic::source_contacts::mixed
