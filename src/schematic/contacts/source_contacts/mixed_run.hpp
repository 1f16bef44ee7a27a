#pragma once

// The working state of one mixed contact analysis, shared by its steps (ends and joins,
// links, actors and directives). Only the analysis's own files include it.

#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "schematic/contacts/source_contacts/contact_geometry.hpp"
#include "schematic/contacts/source_contacts/mixed_contacts.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/contacts/source_contacts/surface.hpp"

namespace norvex::schematic::source_contacts::mixed {

// The straight pieces of the sheet's wires, buses and signal harnesses, and their corners, so
// that a point finds the connections under it without walking every connection. Candidates come
// back in table order, and every decision is the exact test on each.
class ConnectionFinder {
 public:
  SourceRenderResult<void> build(std::span<const ContactConnection> connections, std::int32_t width,
                                 std::int32_t height, ContactBudget& budget);
  // The connections (not closed) with a corner at the point or a piece whose box holds it, in
  // table order; valid until the next call, which reuses the buffer.
  std::span<const std::uint64_t> near(ContactPoint p);

 private:
  std::vector<std::uint64_t> found_;
  std::vector<ContactBox> boxes_;
  std::vector<std::uint64_t> owner_;
  std::optional<ContactSurface> surface_;
  CornerIndex corners_;
};

struct Run;

// Every corner of every connection and every piece of the open ones, found by point. Built once,
// for the links; the two later steps that read its pieces (which nothing changes in between)
// charge the budget what building it again would, as they did when each built its own.
class PieceIndex {
 public:
  SourceRenderResult<void> build(const Run& run, ContactBudget& budget);
  // The charge of one more build of the pieces' surface, refused where that build would be.
  SourceRenderResult<void> charge_again(const Run& run, ContactBudget& budget) const;
  // The pieces whose box holds the point, as (connection, row of the run's piece list), in table
  // order. The answer lives until the next query.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>>& pieces_at(ContactPoint p);
  // The connections with a corner at the point (as the corners stood when it was built) or a
  // piece through its box, in table order. The answer lives until the next query.
  const std::vector<std::uint64_t>& connections_at(ContactPoint p);
  // Frees what only `connections_at` reads; the pieces stay.
  void drop_corners() { corners_.clear(); }

 private:
  SourceRenderResult<void> build_surface(std::optional<ContactSurface>& surface, const Run& run,
                                         ContactBudget& budget) const;
  CornerIndex corners_;
  std::vector<ContactBox> boxes_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces_;
  std::optional<ContactSurface> surface_;
  BuildCharge charge_;
  // The last answers, kept so that a walk over every vertex allocates once.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> found_pieces_;
  std::vector<std::uint64_t> found_connections_;
};

// An owner as an ordered value, equal exactly when `same_contact_owner` holds.
using IdentityKey = std::tuple<std::uint8_t, std::uint64_t, std::uint8_t, std::uint64_t, std::int32_t, std::int32_t>;
using OwnerKey = std::tuple<std::uint8_t, std::uint64_t, IdentityKey, IdentityKey>;
OwnerKey owner_key(const ContactOwner& owner);
struct OwnerKeyHash {
  std::uint64_t operator()(const OwnerKey& key) const;
};

struct Run {
  const SourceDocument& d;
  ContactGeometry geometry;
  std::int32_t width = 0;
  std::int32_t height = 0;
  ContactBudget budget;
  BudgetedList<PartEndpoint, 120> ends;
  BudgetedList<PartEndpointRange, 24> ranges;
  BudgetedList<ContactConnection, 160> connections;
  // Every present connection's pieces, connection after connection (see `ContactConnection`).
  std::vector<ContactSegment> attached;
  // Each connection's path sequence when its pieces were taken, by connection.
  std::vector<std::uint64_t> attached_sequence;
  BudgetedList<BlanketActor, 184> blankets;
  // Visible ends by point (two at most a point), in end order; the points numbered in the order
  // first met, which is the order the joins walk them in.
  struct EndGroup {
    std::uint64_t ends[2] = {0, 0};
    std::uint8_t count = 0;
  };
  FlatKeyIndex<ContactPoint, ContactPointHash> group_index;
  std::vector<EndGroup> groups;
  std::span<const std::uint64_t> ends_at(ContactPoint p) const {
    const std::uint32_t k = group_index.find(p);
    if (k == group_index.kAbsent) return {};
    return {groups[k].ends, groups[k].count};
  }
  // Whether each end's text names a bus slice, by end index, as first read: 0 not read yet,
  // 1 no, 2 yes. Several steps ask it of the same end.
  std::vector<std::uint8_t> end_slices;
  HashCharge group_charge{40};
  BudgetedList<BusEntryBuses, 56> bus_entry_buses;
  std::vector<BusEntriesOfBus> bus_entries_of_bus;
  // Where each bus's entry list sits in `bus_entries_of_bus`, by bus slot (kNoEntries for a
  // bus without one); sized on the first entry.
  static constexpr std::uint64_t kNoEntries = ~std::uint64_t{0};
  std::vector<std::uint64_t> bus_entries_at;
  BudgetedList<SharedWireEnd, 64> shared_wire_ends;
  BudgetedList<GeneratedBusEntry, 88> generated;
  std::vector<std::vector<std::uint64_t>> link_groups;
  LabelSections slot_contacts;
  ContactPointIndex wire_index;
  ContactPointIndex other_index;
  // Over the present connections' paths as read; filled before the joins.
  ConnectionFinder finder;
  // The path owners met, and the first connection of each (by the owner's number).
  FlatKeyIndex<OwnerKey, OwnerKeyHash> owners_met;
  std::vector<std::uint64_t> first_of_owner;
  // Built by the links over the connections' pieces; read again by the middle contacts.
  PieceIndex pieces;
  // Built on first use, so that a sheet with many directives or shared ends does not walk every
  // slot for each: the points a directive joining wires must not stand on (every end, in-scope
  // junctions and wires of one vertex) and whether a blanket is in scope; the points of in-scope
  // directives.
  struct JoinObstacles {
    bool blanket = false;
    SortedPoints points;
  };
  std::optional<JoinObstacles> join_obstacles;
  std::optional<SortedPoints> directive_points;

  SourceRenderResult<void> add_connection(ContactConnection c) {
    const OwnerKey key = owner_key(c.path.owner);
    if (auto ok = connections.push(std::move(c), budget); !ok) return ok;
    const auto added = owners_met.add(key);
    if (!added) return std::unexpected(contact_budget_error());
    if (added->second && !platform::try_emplace_back(first_of_owner, connections.size() - 1)) {
      return std::unexpected(contact_budget_error());
    }
    return {};
  }
  // The first connection whose path owner is the owner; InvalidSource "native linked
  // connection is absent" without one.
  SourceRenderResult<const ContactConnection*> linked(const ContactOwner& owner) const {
    const std::uint32_t at = owners_met.find(owner_key(owner));
    if (at == owners_met.kAbsent) return std::unexpected(contact_invalid("native linked connection is absent"));
    return &connections.items[first_of_owner[at]];
  }

  // Whether the end at `index` names a bus slice. Its record text is read on the first question
  // only; a refused read is never kept, so asking again refuses again.
  SourceRenderResult<bool> end_names_slice(std::uint64_t index);

  bool in_scope(Slot s) const { return geometry.in_scope(s); }
  bool is(Slot s, sch::SchRecordVariant v) const { return geometry.is(s, v); }
  bool top_level(Slot s) const { return geometry.facts(s).has(SlotFacts::kRootOwned); }
  bool has_owner(Slot s) const { return geometry.facts(s).has(SlotFacts::kHasOwner); }
  Slot owner(Slot s) const { return d.index.owners[s].slot; }
};

inline SourceRenderError refuse(Slot slot, std::string_view reason) { return contact_refusal(slot, reason); }

// Only the alias forms of an identity text are refused: real sheets hold records without an
// identity text and duplicated texts, which the drawing does not rely on.
SourceRenderResult<void> check_mixed_core_identity(const SourceDocument& document, Slot slot);
// Claims the connection's path at the end's point for the end and records the connection as
// the end's owner; an attached end is left as it is.
SourceRenderResult<void> attach_endpoint(PartEndpoint& end, ContactConnection& connection, ContactBudget& budget);
SourceRenderResult<void> push_unique_descriptor(std::vector<ContactOwner>& list, const ContactOwner& owner,
                                                ContactBudget& budget);
// A synthetic connection: single point, closed, without a source.
SourceRenderResult<ContactConnection> synthetic_connection(const ContactOwner& owner, ContactPoint p,
                                                           std::uint8_t kind, ContactBudget& budget);
// Appends a bus-entry end to the entries of the bus at `bus_slot`.
SourceRenderResult<void> add_bus_entry_of_bus(Run& run, Slot bus_slot, const ContactIdentity& entry);

// The pins of the component at a slot as ends.
SourceRenderResult<void> collect_part_endpoints(Run& run, Slot component);
// The contacts of net labels, No-ERC markers and parameter sets on a sheet with parts or
// directives.
SourceRenderResult<void> attach_mixed_directives(Run& run);
// The labels of a sheet without parts or directives.
SourceRenderResult<void> attach_plain_labels(Run& run);

SourceRenderResult<void> resolve_mixed_links(Run& run);
SourceRenderResult<void> collect_segment_sources(Run& run);
SourceRenderResult<void> collect_pin_middle_sources(Run& run);
// The analysis under a contact budget of `byte_limit` bytes (the public entry's is
// kContactByteLimit), so that tests can find the least budget a sheet needs.
SourceRenderResult<SourceContacts> build_mixed_source_contacts_within(const SourceDocument& document, std::int32_t width,
                                                                      std::int32_t height, std::uint64_t byte_limit);
// Whether the end at `index` of the run's ends counts with the bus layer.
SourceRenderResult<bool> endpoint_is_aggregate(Run& run, std::uint64_t index);

}  // namespace norvex::schematic::source_contacts::mixed
