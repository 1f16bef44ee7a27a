/*
 * Answers questions about the link groups of a mixed sheet: which group an owner belongs to, what
 * kind of connection it has, whether the group is masked by rectangles, and whether it stands on
 * the aggregate or the scalar side. index_mixed_links has to run first, since the lookups search
 * the two tables it fills and refuse when their sizes differ from the connection table. An owner
 * is resolved to its first connection in table order, that connection to its group, and the
 * group's members or the ends attached to it then give the answer. Apart from the indexing, the
 * code only reads the sheet, and failures come back as error results.
 */
#include "schematic/source_contacts/mixed_states.hpp"

#include <algorithm>

#include "platform/fallible_alloc.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/source_contacts/bus_signals.hpp"
#include "schematic/source_contacts/contact_geometry.hpp"
#include "schematic/source_contacts/mixed_contacts.hpp"
#include "schematic/source_harness_import/harness_connectors.hpp"
#include "schematic/source_netlabel_native/net_label_extent.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;

// Marks a connection that no group lists. It cannot clash with a real group number, which is an
// index into link_groups.
constexpr std::uint64_t kNoLink = UINT64_MAX;

// The indexes of the connections whose path owner is the owner, in table order.
std::span<const std::uint64_t> owner_connections(const MixedContacts& mixed, const ContactOwner& owner) {
  // The table holds connection indexes sorted by owner, so equal owners stand side by side and two
  // binary searches bound them. Both comparisons must use the same ordering as the sort in
  // index_mixed_links, or ranges would be missed. An unknown owner gives an empty span.
  const auto& by = mixed.connections_by_owner;
  const auto owner_of = [&](std::uint64_t i) -> const ContactOwner& { return mixed.connections[i].path.owner; };
  const auto lo = std::lower_bound(by.begin(), by.end(), owner,
                                   [&](std::uint64_t i, const ContactOwner& o) { return (owner_of(i) <=> o) < 0; });
  const auto hi = std::upper_bound(lo, by.end(), owner,
                                   [&](const ContactOwner& o, std::uint64_t i) { return (o <=> owner_of(i)) < 0; });
  return {lo, hi};
}

SourceRenderResult<void> check_index(const MixedContacts& mixed) {
  // Catches a table that was never built or that lags behind added connections. Only sizes are
  // compared, so index_mixed_links must also be run again after an owner or a group changes in
  // place.
  if (mixed.connections_by_owner.size() != mixed.connections.size() ||
      mixed.link_of_connection.size() != mixed.connections.size()) {
    return std::unexpected(contact_invalid("native connection index differs"));
  }
  return {};
}

// The first connection in table order whose path owner is the owner, or null.
SourceRenderResult<const ContactConnection*> first_linked_connection(const MixedContacts& mixed,
                                                                     const ContactOwner& owner,
                                                                     std::uint64_t* index = nullptr) {
  if (auto ok = check_index(mixed); !ok) return platform::forward_error(ok);
  const auto found = owner_connections(mixed, owner);
  if (found.empty()) return nullptr;
  // Equal owners keep their table order in the sorted index, so the front of the range is the
  // lowest connection index. The caller's index is written only when something is found.
  if (index != nullptr) *index = found.front();
  return &mixed.connections[found.front()];
}

// The link group holding the owner's first connection.
SourceRenderResult<std::uint64_t> link_group_of(const MixedContacts& mixed, const ContactOwner& owner) {
  std::uint64_t index = 0;
  auto first = first_linked_connection(mixed, owner, &index);
  if (!first) return platform::forward_error(first);
  if (*first == nullptr) return std::unexpected(contact_invalid("native connection link receiver is absent"));
  const std::uint64_t group = mixed.link_of_connection[index];
  // The owner has a connection, but no group lists it. This is told apart from the owner having no
  // connection at all, which is refused two lines earlier.
  if (group == kNoLink) return std::unexpected(contact_invalid("native connection link is absent"));
  return group;
}

bool inside_any(std::span<const ContactRect> rects, std::int64_t x, std::int64_t y) {
  return std::any_of(rects.begin(), rects.end(), [&](const ContactRect& r) { return r.holds(x, y); });
}

// Whether some connection of the link group has this path owner.
bool link_holds_owner(const MixedContacts& mixed, std::uint64_t group, const ContactOwner& owner) {
  // Looks at all of the owner's connections, while link_group_of goes by the first alone. An owner
  // with connections in groups 0 and 3 resolves to group 0, yet is held by both. The tables are
  // not checked here, so callers go through link_group_of first.
  const auto found = owner_connections(mixed, owner);
  return std::any_of(found.begin(), found.end(), [&](std::uint64_t i) { return mixed.link_of_connection[i] == group; });
}

// A port, sheet entry or harness entry end whose record names a harness type.
bool entry_has_harness_type(const SourceDocument& document, const PartEndpoint& e) {
  const sch::SchRecord* r = document.record(e.slot);
  if (r == nullptr) return false;
  if (const auto* port = r->get_if<V::Port>()) return !port->harness_type.value.view().empty();
  if (const auto* entry = r->get_if<V::SheetEntry>()) return !entry->harness_type.value.view().empty();
  if (const auto* entry = r->get_if<V::HarnessEntry>()) return !entry->harness_type.value.view().empty();
  return false;
}

}  // namespace

// Both tables are built in locals and moved in at the end, so a failed allocation leaves the old
// ones as they were. Call it once connections and link_groups are final.
SourceRenderResult<void> index_mixed_links(MixedContacts& mixed) {
  const std::uint64_t n = mixed.connections.size();
  std::vector<std::uint64_t> link_of, by_owner;
  // With room for n entries reserved, the assign and push_back calls below cannot allocate again,
  // so this is the one place where running out of memory has to be turned into a limit error.
  if (!platform::try_reserve(link_of, n) || !platform::try_reserve(by_owner, n)) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  link_of.assign(n, kNoLink);
  // A connection listed in two groups belongs to the first, as a walk of the groups finds it.
  for (std::uint64_t g = 0; g < mixed.link_groups.size(); ++g) {
    for (std::uint64_t i : mixed.link_groups[g]) {
      // Indexes past the table are ignored, and the first group to name a connection keeps it: if
      // groups 1 and 4 both list connection 7, link_of[7] stays 1.
      if (i < n && link_of[i] == kNoLink) link_of[i] = g;
    }
  }
  for (std::uint64_t i = 0; i < n; ++i) by_owner.push_back(i);
  // The sort must be stable: by_owner starts in table order, and keeping that among equal owners
  // is what lets the lookups take the front entry as the first connection.
  std::stable_sort(by_owner.begin(), by_owner.end(), [&](std::uint64_t a, std::uint64_t b) {
    return (mixed.connections[a].path.owner <=> mixed.connections[b].path.owner) < 0;
  });
  mixed.link_of_connection = std::move(link_of);
  mixed.connections_by_owner = std::move(by_owner);
  return {};
}

// Turns a missing connection into an error, for callers that cannot go on without one. The pointer
// leads into mixed.connections and lasts only while that vector is left alone.
SourceRenderResult<const ContactConnection*> find_linked_connection(const MixedContacts& mixed,
                                                                    const ContactOwner& owner) {
  auto c = first_linked_connection(mixed, owner);
  if (!c) return platform::forward_error(c);
  if (*c == nullptr) return std::unexpected(contact_invalid("native linked connection is absent"));
  return *c;
}

SourceRenderResult<std::span<const std::uint64_t>> connection_link_of(const MixedContacts& mixed,
                                                                      const ContactOwner& owner) {
  auto group = link_group_of(mixed, owner);
  if (!group) return platform::forward_error(group);
  // A view of the group's member list, not a copy, so it must not be kept past a change to
  // link_groups.
  return std::span<const std::uint64_t>(mixed.link_groups[*group]);
}

SourceRenderResult<std::uint8_t> linked_connection_kind(const MixedContacts& mixed, const ContactOwner& owner) {
  auto c = find_linked_connection(mixed, owner);
  if (!c) return platform::forward_error(c);
  return (*c)->kind;
}

// Has three outcomes: empty when the owner's first connection is closed or not a harness, an error
// when it is a harness but its source is absent or of another type, and otherwise the harness
// colour.
SourceRenderResult<std::optional<std::uint32_t>> linked_harness_source(const MixedContacts& mixed,
                                                                       const SourceDocument& document,
                                                                       const ContactOwner& owner) {
  auto found = find_linked_connection(mixed, owner);
  if (!found) return platform::forward_error(found);
  const ContactConnection* c = *found;
  // This test has to precede the presence check, so that connections which are not open harnesses
  // give an empty answer and no error.
  if (c->kind != 2 || c->closed) return std::optional<std::uint32_t>{};
  if (!c->present) return std::unexpected(contact_invalid("native physical harness source is absent"));
  const sch::SchRecord* r = document.record(c->slot);
  const auto* harness = r ? r->get_if<V::SignalHarness>() : nullptr;
  if (harness == nullptr) return std::unexpected(contact_invalid("native physical harness source differs"));
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(harness->color.value));
}

// True only if each connection of the link passes, so one member outside the rectangles makes the
// whole link count as unmasked. Without rectangles the answer is false before the owner is even
// looked up.
SourceRenderResult<bool> linked_connections_within_rects(const MixedContacts& mixed, const ContactOwner& owner,
                                                         std::span<const ContactRect> rects) {
  if (rects.empty()) return false;
  auto link = connection_link_of(mixed, owner);
  if (!link) return platform::forward_error(link);
  for (std::uint64_t index : *link) {
    const ContactConnection& c = mixed.connections.at(index);
    const auto& vertices = c.path.vertices.items;
    bool passes = false;
    if (c.closed) {
      // A closed connection is judged by its first vertex alone, and one without vertices fails.
      passes = !vertices.empty() && inside_any(rects, vertices.front().x, vertices.front().y);
    } else {
      // An open connection passes with a single piece whose two corners lie in the same rectangle.
      // With one rectangle spanning x from 0 to 50, corners at x 10, 20 and 90 pass by the first
      // piece. A piece that runs from one rectangle into another does not count, and neither does
      // a lone corner.
      const ContactVertex* previous = nullptr;
      for (const ContactVertex& v : vertices) {
        // Skipped before previous is updated, so a vertex lying on a piece does not split it and
        // the pair tested is always two neighbouring corners.
        if (v.on_segment != 0) continue;
        if (previous != nullptr &&
            std::any_of(rects.begin(), rects.end(),
                        [&](const ContactRect& r) { return r.holds(previous->x, previous->y) && r.holds(v.x, v.y); })) {
          passes = true;
          break;
        }
        previous = &v;
      }
    }
    if (!passes) return false;
  }
  return true;
}

// Goes through the unmasked ends of kind 5 attached to the owner's link and expects their type
// names to agree. Names "A", "" and "A" give "A"; "A" and then "B" are refused with the slot of
// the second. The result is empty if no end names a type. It is a view of the record's text, so it
// must not outlive that record.
SourceRenderResult<std::optional<std::string_view>> common_linked_harness_type(const MixedContacts& mixed,
                                                                               const SourceDocument& document,
                                                                               const ContactOwner& owner,
                                                                               std::span<const PartEndpoint> ends,
                                                                               std::span<const ContactRect> rects) {
  auto link = link_group_of(mixed, owner);
  if (!link) return platform::forward_error(link);
  std::optional<std::string_view> common;
  for (const PartEndpoint& e : ends) {
    if (e.kind != 5 || e.physical_owner.is_none() || inside_any(rects, e.x, e.y)) continue;
    if (!link_holds_owner(mixed, *link, e.physical_owner)) continue;
    auto type = native_harness_type_of(e.slot, document);
    if (!type) return platform::forward_error(type);
    const std::string_view text = type->record->text.value.view();
    if (text.empty()) continue;
    if (!common) {
      // The comparison is exact, so names that differ only in letter case are refused as well. The
      // first name found is the one the rest are held against.
      common = text;
    } else if (*common != text) {
      return std::unexpected(contact_refusal(e.slot, "unqualified_native_harness_type_comparator"));
    }
  }
  return common;
}

// Asks whether the link offers evidence for the requested side. The port given by port_slot is
// left out as a witness. False means that nothing spoke for that side, not that the other side is
// proved: a link without labels or named ends is false for both.
SourceRenderResult<bool> link_reaches_side(const MixedContacts& mixed, const SourceDocument& document,
                                           const ContactOwner& owner, Slot port_slot, bool aggregate,
                                           std::span<const PartEndpoint> ends, const LabelSections& slot_contacts,
                                           std::span<const ContactRect> rects) {
  if (owner.is_none()) return false;
  auto within = linked_connections_within_rects(mixed, owner, rects);
  if (!within) return platform::forward_error(within);
  // A fully masked link counts for neither side, so this comes before any look at its members.
  if (*within) return false;
  auto link = link_group_of(mixed, owner);
  if (!link) return platform::forward_error(link);
  const auto& members = mixed.link_groups[*link];
  // One open connection anywhere in the group is enough to settle the matter by connection kind,
  // and labels and ends are then not consulted.
  const bool real =
      std::any_of(members.begin(), members.end(), [&](std::uint64_t i) { return !mixed.connections.at(i).closed; });
  if (real) {
    auto own = find_linked_connection(mixed, owner);
    if (!own) return platform::forward_error(own);
    // Kind 0 is the scalar side and the other kinds are aggregate. Asking for aggregate on kind 0
    // gives true != true, so false; asking for scalar on it gives false != true, so true.
    return aggregate != ((*own)->kind == 0);
  }
  // Only direct joins: the side is told by the net labels on the link, then by its other ends.
  for (const LabelSection& section : slot_contacts) {
    const sch::SchRecord* r = document.record(section.slot);
    const auto* label = r ? r->get_if<V::NetLabel>() : nullptr;
    if (label == nullptr) continue;
    // A label matters only if at least one of its contacts belongs to this link.
    if (std::none_of(section.contacts.begin(), section.contacts.end(),
                     [&](const ContactOwner& o) { return link_holds_owner(mixed, *link, o); })) {
      continue;
    }
    if (!rects.empty()) {
      const NetLabelExtent box = net_label_extent(*label);
      if (std::any_of(rects.begin(), rects.end(), [&](const ContactRect& q) {
            // The label is masked only if its whole box lies strictly inside one rectangle. With
            // x0 at 0, a label whose left edge is at 0 still counts.
            return q.x0 < box.left && box.right < q.x1 && q.y0 < box.bottom && box.top < q.y1;
          })) {
        continue;
      }
    }
    auto slice = bus_signal_slice(section.slot, trimmed_label_text(label->text.value.view()));
    if (!slice) return platform::forward_error(slice);
    // A label for the other side does not end the search; later labels and ends may still match.
    if (*slice == aggregate) return true;
  }
  for (const PartEndpoint& e : ends) {
    if (e.physical_owner.is_none() || !link_holds_owner(mixed, *link, e.physical_owner)) continue;
    std::string_view text;
    if (e.kind == 2) {
      // The port that is being asked about must not vouch for itself, at either of its ends.
      if (e.slot == port_slot) continue;
      // Another port is masked as a whole, by its location and visible ends together, whereas the
      // other kinds of end are masked by their own point.
      auto inside = part_inside_rects(document.record(e.slot), e.slot, ends, rects);
      if (!inside) return platform::forward_error(inside);
      if (*inside) continue;
      text = document.record(e.slot)->get_if<V::Port>()->name.value.view();
    } else {
      if (inside_any(rects, e.x, e.y)) continue;
      auto named = contact_source_text(document, e.kind, e.slot);
      if (!named) return platform::forward_error(named);
      text = *named;
    }
    auto slice = bus_signal_slice(e.slot, text);
    if (!slice) return platform::forward_error(slice);
    bool side = *slice;
    // An end whose name is no bus slice can still be aggregate: kind 5 by its kind, and ports,
    // sheet entries and harness entries by naming a harness type. Otherwise it speaks for the
    // scalar side.
    if (!side) side = e.kind == 5 || ((e.kind == 2 || e.kind == 3 || e.kind == 4) && entry_has_harness_type(document, e));
    if (side == aggregate) return true;
  }
  return false;
}

// Tells whether a single rectangle covers the part. A null record or one of another type is an
// error even when there are no rectangles, because the type is checked first.
SourceRenderResult<bool> part_inside_rects(const sch::SchRecord* record, Slot slot, std::span<const PartEndpoint> ends,
                                           std::span<const ContactRect> rects) {
  if (record == nullptr) return std::unexpected(contact_invalid("native mixed PartBase mask receiver differs"));
  NativeIntPoint at;
  switch (record->variant()) {
    case V::SheetSymbol: at = native_int_point(record->get_if<V::SheetSymbol>()->location); break;
    case V::Port: at = native_int_point(record->get_if<V::Port>()->graphical.location); break;
    case V::BusEntry: at = native_int_point(record->get_if<V::BusEntry>()->graphical.location); break;
    case V::HarnessConnector: at = native_int_point(record->get_if<V::HarnessConnector>()->graphical.location); break;
    default: return std::unexpected(contact_invalid("native mixed PartBase mask receiver differs"));
  }
  if (rects.empty()) return false;
  // With no end list to go by, the location alone decides.
  if (ends.empty()) return inside_any(rects, at.x, at.y);
  for (const ContactRect& r : rects) {
    if (!r.holds(at.x, at.y)) continue;
    // Location and visible ends must all lie in the same rectangle. With rectangles spanning x
    // from 0 to 10 and from 12 to 20, a port at 5 with an end at 15 is not inside. Hidden ends and
    // ends of other parts are ignored, so a part with no ends in the list passes on its location.
    if (std::all_of(ends.begin(), ends.end(),
                    [&](const PartEndpoint& e) { return e.owner_slot != slot || e.hidden || r.holds(e.x, e.y); })) {
      return true;
    }
  }
  return false;
}

}  // namespace norvex::schematic::source_contacts
