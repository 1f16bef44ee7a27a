// The contact analysis of a sheet with sheet symbols, buses, bus entries, harness connectors or
// signal harnesses: ends at every place an object can make contact, direct joins of coincident
// ends, attachment to the wires, buses and harnesses under them, labels and directives,
// blankets, links, T-contacts and the junction sites of both layers.

#include <algorithm>
#include <limits>

#include "platform/fallible_alloc.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/source_contacts/bus_signals.hpp"
#include "schematic/source_contacts/mixed_blankets.hpp"
#include "schematic/source_contacts/mixed_run.hpp"
#include "schematic/source_contacts/port_scalar_witness.hpp"
#include "schematic/source_harness_import/harness_connectors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace mixed {

using V = sch::SchRecordVariant;

// Refusal reasons returned from more than one place below; a reason used once is written where it
// is returned.
constexpr std::string_view kPartOwner = "unqualified_mixed_part_owner";
constexpr std::string_view kFamily = "unqualified_mixed_source_family";
constexpr std::string_view kPhysicalOwner = "unqualified_mixed_physical_owner";
constexpr std::string_view kPinChoice = "unqualified_mixed_physical_pin_first_choice";

// Turns the connections into two lookups that near reads together: corners by point, and one box
// per piece on the surface. It must run before any call to near. Closed connections, such as the
// one-point joins of coincident ends, are left out and so can't be found through it. Both lookups
// give back the connection's position in the span, so that order must hold while the finder is in
// use.
SourceRenderResult<void> ConnectionFinder::build(std::span<const ContactConnection> connections, std::int32_t width,
                                                 std::int32_t height, ContactBudget& budget) {
  std::vector<CornerRow> corner_rows;
  for (std::uint64_t i = 0; i < connections.size(); ++i) {
    const ContactConnection& c = connections[i];
    if (c.closed) continue;
    const ContactVertex* previous = nullptr;
    for (const ContactVertex& v : c.path.vertices.items) {
      // Vertices flagged on_segment are passed over, so each box runs from one corner to the next
      // and not to a point between them.
      if (v.on_segment != 0) continue;
      if (!platform::try_emplace_back(corner_rows, CornerRow{{v.x, v.y}, i})) return std::unexpected(contact_budget_error());
      // The first corner has nothing before it and opens no box. Corners (0,0), (10,0), (10,5) of
      // connection 3 give the boxes {0,0,10,0} and {10,0,10,5}, both with owner 3. The min and max
      // are needed because a piece may run in either direction. The box of a slanted piece covers
      // more than the piece itself.
      if (previous != nullptr) {
        boxes_.push_back({std::min(previous->x, v.x), std::min(previous->y, v.y), std::max(previous->x, v.x),
                          std::max(previous->y, v.y)});
        // Kept in step with boxes_: entry k names the connection that box k came from.
        owner_.push_back(i);
      }
      previous = &v;
    }
  }
  if (!corners_.assign(corner_rows)) return std::unexpected(contact_budget_error());
  // The surface gets boxes_ by address and is then fed plain indexes, so the boxes have to be
  // complete before this point.
  auto surface = ContactSurface::create(width, height, &boxes_, budget);
  if (!surface) return platform::forward_error(surface);
  surface_ = std::move(*surface);
  for (std::uint64_t k = 0; k < boxes_.size(); ++k) {
    if (auto ok = surface_->insert(k, budget); !ok) return ok;
  }
  // The grid is built once all boxes are inserted; queries come after it.
  surface_->build_query_grid();
  return {};
}

// Gives the connections that may touch p, in ascending order and without repeats. These are
// candidates: a box can contain p while its slanted piece misses it, so callers still test the
// path exactly. The span views found_, which the next call clears, so a caller must finish with
// one result before asking again.
std::span<const std::uint64_t> ConnectionFinder::near(ContactPoint p) {
  std::vector<std::uint64_t>& out = found_;
  out.clear();
  // A connection with a single corner has no box and is found through this lookup alone.
  for (const std::uint32_t connection : corners_.at(p)) out.push_back(connection);
  if (surface_) {
    surface_->query(ContactBox{p.x, p.y, p.x, p.y}, [&](std::uint64_t k) {
      out.push_back(owner_[k]);
      return true;
    });
  }
  // A connection can come up several times: at the bend between two pieces it is found once as a
  // corner and once per box, so 3, 3, 3 becomes 3. Sorting also makes the result independent of
  // the surface's query order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {
// Reduces an identity to the fields that count for its tag, so that leftover values in the other
// fields can't make equal identities differ. Tag 7 keeps everything, tags 2 and 6 keep the end,
// and the rest keep tag and slot: tag 1, slot 5, end 1 becomes {1, 5, 0, 0, 0, 0}.
IdentityKey identity_key(const ContactIdentity& id) {
  const bool ended = id.tag == 2 || id.tag == 6 || id.tag == 7;
  if (id.tag == 7) return {id.tag, id.slot, id.end, id.second, id.x, id.y};
  return {id.tag, id.slot, ended ? id.end : std::uint8_t{0}, 0, 0, 0};
}
}  // namespace

// Mixes the same fields that owner_key fills, so equal keys hash alike. Tag and end share one
// word, with the end in the bits from 8 upwards.
std::uint64_t OwnerKeyHash::operator()(const OwnerKey& key) const {
  const auto identity = [](std::uint64_t h, const IdentityKey& id) {
    h = mix_hash(h, std::get<0>(id) | std::uint64_t{std::get<2>(id)} << 8);
    h = mix_hash(h, std::get<1>(id));
    h = mix_hash(h, std::get<3>(id));
    // Both coordinates go through 32 unsigned bits first; otherwise a negative x would be
    // sign-extended over the half that holds y. With x = -1 and y = 2 the word is
    // 0x00000002FFFFFFFF.
    return mix_hash(h, static_cast<std::uint32_t>(std::get<4>(id)) | std::uint64_t{static_cast<std::uint32_t>(std::get<5>(id))} << 32);
  };
  const std::uint64_t h = mix_hash(std::get<0>(key), std::get<1>(key));
  return identity(identity(h, std::get<2>(key)), std::get<3>(key));
}

// Keeps what tells owners of one kind apart: a pair by its two identities in their stored order,
// an isolated owner by its one identity, and the remaining kinds by slot. The slot is written as 0
// for pairs, isolated owners and none, so whatever it holds there has no effect on equality.
OwnerKey owner_key(const ContactOwner& o) {
  if (o.is_pair()) return {o.kind, 0, identity_key(o.first), identity_key(o.second)};
  if (o.kind == ContactOwner::kIsolated) return {o.kind, 0, identity_key(o.first), {}};
  if (o.kind == ContactOwner::kNone) return {o.kind, 0, {}, {}};
  return {o.kind, o.slot, {}, {}};
}

// Refuses a record whose unique id contains '#' or ends in one of two reserved suffixes.
// "AB_NEXTID_" is refused, while "AB_NEXTID_C" passes. A record without an id passes as well.
SourceRenderResult<void> check_mixed_core_identity(const SourceDocument& d, Slot slot) {
  const auto& keys = d.index.keys;
  std::optional<std::string_view> text;
  // Once the index has any keys it is the one source: a slot beyond its end has no text, and the
  // record's own id is not consulted in its place.
  if (!keys.empty()) {
    if (slot < keys.size()) text = keys[slot];
  } else if (const sch::SchRecord* r = d.record(slot); r != nullptr && r->common().unique_id) {
    text = r->common().unique_id.view();
  }
  if (text && (text->find('#') != std::string_view::npos || text->ends_with("_NEXTID_") || text->ends_with("_MIXEDID_"))) {
    return std::unexpected(refuse(slot, "unqualified_native_core_identity_alias"));
  }
  return {};
}

// The first attachment wins: an end that already has an owner is left as it is and the call still
// succeeds. Callers must have established that the end lies on the connection, which is why a
// claim that finds no place is an error here and not a plain "no".
SourceRenderResult<void> attach_endpoint(PartEndpoint& end, ContactConnection& connection, ContactBudget& budget) {
  if (!end.physical_owner.is_none()) return {};
  auto claimed = connection.path.claim_at_point(end.x, end.y, end.identity(), budget);
  if (!claimed) return platform::forward_error(claimed);
  if (!*claimed) return std::unexpected(contact_invalid("proven native pin attachment failed"));
  // Set after the claim has succeeded, so a failed claim leaves the end without an owner.
  end.physical_owner = connection.path.owner;
  return {};
}

// Adds an owner unless an equal one is in the list; a duplicate costs nothing. The search is
// linear, which suits the short list of buses under one bus-entry end.
SourceRenderResult<void> push_unique_descriptor(std::vector<ContactOwner>& list, const ContactOwner& owner,
                                                ContactBudget& budget) {
  if (std::any_of(list.begin(), list.end(), [&](const ContactOwner& o) { return same_contact_owner(o, owner); })) {
    return {};
  }
  // Growth is charged while the list is full and before the push, so an exhausted budget stops the
  // run before memory is taken.
  if (list.size() == list.capacity()) {
    auto grown = grow_list_capacity(list.size(), list.size(), 1, 64, budget);
    if (!grown) return platform::forward_error(grown);
  }
  list.push_back(owner);
  return {};
}

// Makes a connection of one point that stands for a contact without a drawn wire. Being closed
// keeps it out of the finder and out of the attachment step. Unlike append_connection it sets
// neither present nor slot, as there is no record behind it.
SourceRenderResult<ContactConnection> synthetic_connection(const ContactOwner& owner, ContactPoint p,
                                                           std::uint8_t kind, ContactBudget& budget) {
  auto path = ContactPath::make_single_point(owner, p.x, p.y, budget);
  if (!path) return platform::forward_error(path);
  ContactConnection c;
  c.path = std::move(*path);
  c.closed = true;
  c.kind = kind;
  return c;
}

// Tells whether the text of an end names a slice of bus signals. The answer is kept per end: 0
// means not asked yet, 1 no and 2 yes. Before group_points has sized end_slices nothing is kept
// and the text is read anew. Errors are not kept either.
SourceRenderResult<bool> Run::end_names_slice(std::uint64_t index) {
  const PartEndpoint& end = ends.items[index];
  if (index < end_slices.size() && end_slices[index] != 0) return end_slices[index] == 2;
  auto text = contact_source_text(d, end.kind, end.slot);
  if (!text) return platform::forward_error(text);
  auto slice = bus_signal_slice(end.slot, *text);
  if (slice && index < end_slices.size()) end_slices[index] = *slice ? 2 : 1;
  return slice;
}

// Files a bus-entry end under its bus. bus_entries_at maps a bus slot to its row in
// bus_entries_of_bus, and rows stand in the order the buses are first met. If the first bus met
// has slot 12, at[12] becomes 0 and row 0 is {12, {}} before the entry is added.
SourceRenderResult<void> add_bus_entry_of_bus(Run& run, Slot bus_slot, const ContactIdentity& entry) {
  auto& at = run.bus_entries_at;
  // The table has one cell per slot of the document, so it is allocated at the first bus contact
  // and not for sheets without one.
  if (at.empty() && !platform::try_allocating([&] { at.assign(run.d.slot_count(), Run::kNoEntries); })) {
    return std::unexpected(contact_budget_error());
  }
  if (bus_slot >= at.size()) return std::unexpected(contact_invalid("native BusEntry Bus is absent"));
  if (at[bus_slot] == Run::kNoEntries) {
    at[bus_slot] = run.bus_entries_of_bus.size();
    if (auto ok = run.budget.charge(32); !ok) return ok;
    run.bus_entries_of_bus.push_back({bus_slot, {}});
  }
  if (auto ok = run.budget.charge(32); !ok) return ok;
  run.bus_entries_of_bus[at[bus_slot]].entries.push_back(entry);
  return {};
}

namespace {

// Adds an end that is visible and not attached yet. owner_slot is the object that is blamed in a
// refusal, slot the record of the end itself. The kinds pushed in this step are 1 power port, 2
// port, 3 sheet entry, 4 harness entry, 5 harness connector and 6 bus entry; kind 0 is a component
// pin. port_end tells the two ends of a port or bus entry apart.
SourceRenderResult<void> push_end(Run& run, Slot owner_slot, std::uint8_t kind, std::uint8_t port_end, Slot slot,
                                  ContactPoint p) {
  PartEndpoint e{kind, port_end, slot, ContactOwner::none(), owner_slot, static_cast<std::int32_t>(p.x),
                 static_cast<std::int32_t>(p.y), false};
  return run.ends.push(e, run.budget);
}

// Closes the run of ends that belongs to slot, so it must come right after they are pushed and
// before the next object adds its own. Each range starts where the last one stopped: a component
// with 3 ends followed by a port gives [0, 3) and [3, 5). An object without ends gets an empty
// range.
SourceRenderResult<void> push_range(Run& run, Slot slot) {
  if (!run.top_level(slot)) return std::unexpected(refuse(slot, kPartOwner));
  const std::uint64_t first = run.ranges.empty() ? 0 : run.ranges.items.back().end;
  return run.ranges.push({slot, first, run.ends.size()}, run.budget);
}

// Makes the connection of a drawn wire, bus or signal harness. owner_kind names the family in the
// path's owner, while kind is the number later steps test: 0 wire, 1 bus, 2 signal harness.
SourceRenderResult<void> append_connection(Run& run, Slot slot, std::uint8_t owner_kind, std::uint8_t kind,
                                           std::uint64_t width) {
  const auto points = run.geometry.of(slot);
  if (points.empty()) return {};  // a wire pulled into one point takes no part
  auto path = ContactPath::from_points(ContactOwner::of_slot(owner_kind, slot), points, run.budget);
  if (!path) return platform::forward_error(path);
  ContactConnection c;
  c.present = true;
  c.slot = slot;
  c.width = width;
  c.path = std::move(*path);
  c.kind = kind;
  return run.add_connection(std::move(c));
}

// Runs the family's stored-field check and turns its error into the error type used here.
SourceRenderResult<void> witness(Slot slot, const sch::SchRecord& r) {
  if (auto ok = native_sheet_param_witness::witness_connection_family(slot, r); !ok) {
    return std::unexpected(source_document::to_source_render_error(std::move(ok.error())));
  }
  return {};
}

// The owner must itself be in scope and top level; a child being in scope is not enough. has_owner
// is asked first, before the owner's slot is read.
bool owner_is_top_component(const Run& run, Slot s) {
  if (!run.has_owner(s)) return false;
  const Slot o = run.owner(s);
  return run.in_scope(o) && run.top_level(o) && run.is(o, V::Component);
}

// Step 2: every in-scope record by its family.
SourceRenderResult<void> admit(Run& run) {
  const SourceDocument& d = run.d;
  // Slot order decides the order of ends, ranges and connections, and so their numbering in all
  // later steps. When several records would be refused, the lowest slot is the one reported.
  for (Slot s = 0; s < d.slot_count(); ++s) {
    if (!run.in_scope(s)) continue;
    const sch::SchRecord& r = *d.record(s);  // read only by the kinds that need more than the facts
    switch (run.geometry.facts(s).kind) {
      case V::Component:
        if (!run.top_level(s)) return std::unexpected(refuse(s, kPartOwner));
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        // The component adds the ends of its pins here, so the range pushed next covers exactly
        // these.
        if (auto ok = collect_part_endpoints(run, s); !ok) return ok;
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      // A pin adds no end of its own at this place; its owner is checked so that no pin is drawn
      // outside a component on the sheet.
      case V::Pin:
        if (!owner_is_top_component(run, s)) return std::unexpected(refuse(s, kPartOwner));
        break;
      case V::IeeeSymbol:
        if (!d.index.childless(s) || !owner_is_top_component(run, s)) return std::unexpected(refuse(s, kFamily));
        break;
      case V::Implementation:
        if (!owner_is_top_component(run, s)) return std::unexpected(refuse(s, kFamily));
        break;
      case V::SheetSymbol: {
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        // The ends of a sheet symbol are its entries, placed where the stored anchors say. Each
        // anchor has to name both this entry and this symbol, since an anchor of another symbol
        // would put the end on the wrong object.
        for (Slot child : d.index.children_of(s)) {
          if (!run.in_scope(child) || !run.is(child, V::SheetEntry)) continue;
          if (child >= d.entry_anchors.size() || !d.entry_anchors[child].present) {
            return std::unexpected(contact_invalid("native SheetEntry getter is absent"));
          }
          const auto& anchor = d.entry_anchors[child];
          if (anchor.entry != child || anchor.symbol != s) {
            return std::unexpected(contact_invalid("native SheetEntry getter owner differs"));
          }
          if (auto ok = check_mixed_core_identity(d, child); !ok) return ok;
          if (auto ok = push_end(run, s, 3, 0, child, {anchor.x, anchor.y}); !ok) return ok;
        }
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      }
      case V::PowerPort: {
        if (!run.top_level(s)) return std::unexpected(refuse(s, kPartOwner));
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        // A power port is a single-signal end here, so a text that names a slice of bus signals is
        // refused before the end is pushed.
        auto slice = bus_signal_slice(s, r.get_if<V::PowerPort>()->text.value.view());
        if (!slice) return platform::forward_error(slice);
        if (*slice) return std::unexpected(refuse(s, "unqualified_mixed_power_bus_signals"));
        if (auto ok = push_end(run, s, 1, 0, s, run.geometry.at(s)); !ok) return ok;
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      }
      case V::Port:
        if (auto ok = read_port_original_scalars(s, r); !ok) {
          return std::unexpected(source_document::to_source_render_error(std::move(ok.error())));
        }
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        // Both ends of a port carry the same slot and differ in port_end, so a wire on either side
        // reaches the same port.
        for (std::uint8_t e = 0; e < 2; ++e) {
          if (auto ok = push_end(run, s, 2, e, s, run.geometry.at(s, e)); !ok) return ok;
        }
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      // Directives add neither end nor connection here; they are checked now and attached after
      // the ends have met their wires.
      case V::NoErc: case V::ParameterSet:
        if (!run.top_level(s)) return std::unexpected(refuse(s, "unqualified_mixed_directive_owner"));
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        break;
      case V::Bus: {
        if (!run.top_level(s)) return std::unexpected(refuse(s, kPhysicalOwner));
        if (auto ok = witness(s, r); !ok) return ok;
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        const std::uint64_t width = run.geometry.facts(s).width;
        if (auto ok = append_connection(run, s, ContactOwner::kBus, 1, width); !ok) return ok;
        break;
      }
      case V::Wire: {
        if (!run.top_level(s)) return std::unexpected(refuse(s, kPhysicalOwner));
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        const std::uint64_t width = run.geometry.facts(s).width;
        if (auto ok = append_connection(run, s, ContactOwner::kWire, 0, width); !ok) return ok;
        break;
      }
      // A stored junction ends the analysis for the whole sheet; the junction sites of the result
      // come from corners and ends alone.
      case V::Junction: return std::unexpected(refuse(s, "unqualified_mixed_attached_manual_junction"));
      case V::BusEntry:
        if (auto ok = witness(s, r); !ok) return ok;
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        if (auto ok = push_end(run, s, 6, 0, s, run.geometry.at(s, 0)); !ok) return ok;
        if (auto ok = push_end(run, s, 6, 1, s, run.geometry.at(s, 1)); !ok) return ok;
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      case V::HarnessConnector: {
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        auto connector = native_harness_connector_at(s, d);
        if (!connector) return platform::forward_error(connector);
        // The connector's own connection point comes first with kind 5, then its entries with kind
        // 4, all in one range under the connector.
        if (auto ok = push_end(run, s, 5, 0, s, {connector->connection_x, connector->connection_y}); !ok) return ok;
        for (Slot child : d.index.children_of(s)) {
          if (!run.in_scope(child) || !run.is(child, V::HarnessEntry)) continue;
          auto placement = native_harness_entry_owner(child, d);
          if (!placement) return platform::forward_error(placement);
          // The placement names the connector it was worked out for; it must be the one whose
          // children are being walked.
          if (placement->connector != s) return std::unexpected(contact_invalid("native HarnessEntry getter owner differs"));
          if (auto ok = check_mixed_core_identity(d, child); !ok) return ok;
          if (auto ok = push_end(run, s, 4, 0, child, {placement->x, placement->y}); !ok) return ok;
        }
        if (auto ok = push_range(run, s); !ok) return ok;
        break;
      }
      case V::SignalHarness: {
        if (!run.top_level(s)) return std::unexpected(refuse(s, kPhysicalOwner));
        if (auto ok = witness(s, r); !ok) return ok;
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        const std::int64_t stored = r.get_if<V::SignalHarness>()->line_width.value;
        // The stored width is clamped while still signed, because a negative value cast first
        // would become huge. So -1 gives 0 and 7 gives 3.
        const auto width = static_cast<std::uint64_t>(std::clamp<std::int64_t>(stored, 0, 3));
        if (auto ok = append_connection(run, s, ContactOwner::kSignalHarness, 2, width); !ok) return ok;
        break;
      }
      // Blankets are gathered here and checked again as a list once labels and directives are
      // attached.
      case V::Blanket: {
        auto actor = prove_blanket_actor(d, 0, s);
        if (!actor) return platform::forward_error(actor);
        if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
        if (auto ok = run.blankets.push(*actor, run.budget); !ok) return ok;
        break;
      }
      case V::Template: case V::ImplementationList: case V::MapDefinerList: case V::MapDefiner: case V::ImplParams:
      case V::HarnessSplice: case V::HarnessLayoutLabel: case V::HarnessBundle: case V::ObjectDefinition:
      case V::Hyperlink:
        return std::unexpected(refuse(s, kFamily));
      case V::CrossSheetConnector: return std::unexpected(refuse(s, "unqualified_mixed_extra_core_actor"));
      // Other kinds pass without a trace here. That includes sheet and harness entries, which are
      // reached through their owners and verified by check_entry_projection.
      default: break;
    }
  }
  return {};
}

// Step 3: every entry drawn in scope has its end.
SourceRenderResult<void> check_entry_projection(const Run& run) {
  // Marks by slot: an entry's end names the entry's own slot.
  std::vector<std::uint8_t> has_end;
  // admit reaches entries as children of a sheet symbol or harness connector, so an entry under
  // some other owner would be skipped silently. The marks catch it: each in-scope entry must have
  // an end of kind 3 or 4 under its own slot.
  if (!platform::try_allocating([&] { has_end.assign(run.d.slot_count(), 0); })) {
    return std::unexpected(contact_budget_error());
  }
  for (const PartEndpoint& e : run.ends.items) {
    if ((e.kind == 3 || e.kind == 4) && e.slot < has_end.size()) has_end[e.slot] = 1;
  }
  for (Slot s = 0; s < run.d.slot_count(); ++s) {
    if (!run.in_scope(s) || !(run.is(s, V::SheetEntry) || run.is(s, V::HarnessEntry))) continue;
    if (has_end[s] == 0) return std::unexpected(contact_invalid("native owned entry pin projection is incomplete"));
  }
  return {};
}

// Step 4: at most two visible ends share a point.
SourceRenderResult<void> group_points(Run& run) {
  auto& ends = run.ends.items;
  // The ends in order, as they came: a first end at a point opens its group, a third is refused.
  if (!platform::try_reserve(run.end_slices, ends.size()) || !run.group_index.reserve(ends.size()) ||
      !platform::try_reserve(run.groups, ends.size())) {
    return std::unexpected(contact_budget_error());
  }
  // Sized before the loop so that end_names_slice can keep its answers from the first end on.
  run.end_slices.assign(ends.size(), 0);
  for (std::uint64_t i = 0; i < ends.size(); ++i) {
    const PartEndpoint& e = ends[i];
    // Hidden ends take no place in a group, so two visible ends and a hidden one at the same point
    // are still a pair.
    if (e.hidden) continue;
    // The answer is not needed for grouping. Asking now fills the cache and stops at a text that
    // can't be read before any end is joined.
    auto slice = run.end_names_slice(i);
    if (!slice) return platform::forward_error(slice);
    // Returns the point's position and whether it is new. Positions count up together with groups,
    // so keys()[k] is the point of groups[k], which join_pairs relies on.
    const auto added = run.group_index.add(ContactPoint{e.x, e.y});
    if (!added) return std::unexpected(contact_budget_error());
    if (added->second) {
      if (auto ok = run.group_charge.reserve_one(run.budget); !ok) return ok;
      run.group_charge.inserted();
      if (!platform::try_emplace_back(run.groups)) return std::unexpected(contact_budget_error());
    }
    Run::EndGroup& group = run.groups[added->first];
    // With ends 4, 7 and 9 at one point, 4 and 7 fill the group and 9 is refused, since a pair
    // join has room for two.
    if (group.count == 2) return std::unexpected(refuse(e.owner_slot, "unqualified_mixed_multi_peer_first_choice"));
    group.ends[group.count++] = i;
    if (auto ok = run.budget.charge(8); !ok) return ok;
  }
  return {};
}

// Step 5: two coincident ends, neither a bus-entry end, join directly; groups in the order
// their points were first met.
SourceRenderResult<void> join_pairs(Run& run) {
  auto& ends = run.ends.items;
  for (std::uint64_t k = 0; k < run.groups.size(); ++k) {
    const Run::EndGroup& group = run.groups[k];
    // A bus-entry end is left to the next step, where it can meet wires and buses.
    if (group.count != 2 || ends[group.ends[0]].kind == 6 || ends[group.ends[1]].kind == 6) continue;
    const ContactPoint p = run.group_index.keys()[k];
    PartEndpoint& a = ends[group.ends[0]];
    PartEndpoint& b = ends[group.ends[1]];
    const ContactOwner owner = ContactOwner::pair(a.identity(), b.identity());
    // One harness-side end is enough to make the join a harness connection (kind 2); otherwise it
    // counts as a wire connection (kind 0).
    const bool harness = endpoint_is_harness_side(run.d, a.kind, a.slot) || endpoint_is_harness_side(run.d, b.kind, b.slot);
    auto join = synthetic_connection(owner, p, harness ? 2 : 0, run.budget);
    if (!join) return platform::forward_error(join);
    // Both ends are attached before the join is moved into the run, as the moved-from object can
    // no longer be claimed. From then on they have an owner, and attach_to_connections won't put
    // them on a wire that passes under them.
    if (auto ok = attach_endpoint(a, *join, run.budget); !ok) return ok;
    if (auto ok = attach_endpoint(b, *join, run.budget); !ok) return ok;
    if (auto ok = run.add_connection(std::move(*join)); !ok) return ok;
  }
  return {};
}

SourceRenderResult<bool> directive_at(Run& run, ContactPoint p) {
  // The set of points is built at the first question and kept, so sheets without shared wire ends
  // never pay for it. It is stored after the whole scan has succeeded, so a failed scan doesn't
  // leave a partial set.
  if (!run.directive_points) {
    std::vector<PointRow> points;
    for (Slot s = 0; s < run.d.slot_count(); ++s) {
      if (!run.in_scope(s)) continue;
      const bool directive =
          run.is(s, V::NetLabel) || run.is(s, V::ParameterSet) || run.geometry.facts(s).has(SlotFacts::kActive);
      if (directive && !platform::try_emplace_back(points, PointRow{run.geometry.at(s)})) {
        return std::unexpected(contact_budget_error());
      }
    }
    run.directive_points.emplace().assign(std::move(points));
  }
  return run.directive_points->contains(p);
}

// A visible pin end on which two or more wires end at their own corners, nothing else there.
SourceRenderResult<SharedWireEnd> prove_shared_wire_end(Run& run, const PartEndpoint& end,
                                                        const std::vector<std::uint64_t>& hits) {
  // Each condition that makes the choice of wire ambiguous ends in this one refusal, reported on
  // the object that owns the end. Conditions that contradict the run's own data are reported as
  // invalid instead.
  const auto refused = [&] { return std::unexpected(refuse(end.owner_slot, kPinChoice)); };
  const ContactPoint p{end.x, end.y};
  const sch::SchRecord* r = run.d.record(end.slot);
  const auto* pin = r ? r->get_if<V::Pin>() : nullptr;
  if (end.kind != 0 || end.hidden || !end.physical_owner.is_none() || pin == nullptr || pin->is_hidden.value) return refused();
  // The end's own entry is the one allowed here; a second end at the point would compete for the
  // same wires.
  if (run.ends_at(p).size() != 1) return refused();
  auto directive = directive_at(run, p);
  if (!directive) return platform::forward_error(directive);
  if (*directive) return refused();
  SharedWireEnd shared;
  shared.end = end.identity();
  for (std::uint64_t index : hits) {
    if (index >= run.connections.size()) return std::unexpected(contact_invalid("shared native model ordinal is absent"));
    const ContactConnection& c = run.connections.items[index];
    // The hit must be an open connection drawn by a wire record, whose path still belongs to that
    // record.
    if (c.path.owner.kind != ContactOwner::kWire || !c.present || c.closed || c.kind != 0 || c.path.owner.slot != c.slot) {
      return refused();
    }
    if (!run.is(c.slot, V::Wire)) return std::unexpected(contact_invalid("shared native Wire source differs"));
    const auto vs = run.geometry.of(c.slot);
    const auto count = static_cast<std::uint64_t>(std::count(vs.begin(), vs.end(), p));
    // The point must be a corner of the wire as read, and just once. A loop that starts and ends
    // at p has it twice and is refused, because the position below would then be ambiguous.
    if (vs.size() < 2 || count != 1) return refused();
    const std::uint64_t vertex = static_cast<std::uint64_t>(std::find(vs.begin(), vs.end(), p) - vs.begin());
    const ContactVertex* at = nullptr;
    std::uint64_t corners_here = 0;
    for (const ContactVertex& v : c.path.vertices.items) {
      if (v.on_segment == 0 && v.x == p.x && v.y == p.y) {
        ++corners_here;
        at = &v;
      }
    }
    // The path must agree with the points it was made from: one unclaimed corner at p whose
    // sequence number equals its position in the wire. For points (0,0), (10,0) and p = (10,0),
    // that is sequence 1. The count is tested first, so the pointer is set when it is read.
    if (corners_here != 1 || at->identity.tag != ContactIdentity::kUnclaimed || at->sequence != vertex) return refused();
    const ContactVertex* previous = nullptr;
    for (const ContactVertex& v : c.path.vertices.items) {
      if (v.on_segment != 0) continue;
      // Pieces that start or end at p contain it trivially and are passed over. Any other piece
      // running through p means the wire crosses its own end, which would be a second contact.
      if (previous != nullptr && ContactPoint{previous->x, previous->y} != p && ContactPoint{v.x, v.y} != p) {
        auto on = native_point_on_segment(p.x, p.y, previous->x, previous->y, v.x, v.y, 0);
        if (!on) return platform::forward_error(on);
        if (*on) return refused();
      }
      previous = &v;
    }
    shared.wires.emplace_back(c.slot, vertex);
  }
  // Sorting gives the same result whatever the order of the hits, and brings equal slots side by
  // side so that comparing neighbours finds a repeat.
  std::sort(shared.wires.begin(), shared.wires.end());
  for (std::size_t i = 1; i < shared.wires.size(); ++i) {
    if (shared.wires[i].first == shared.wires[i - 1].first) {
      return std::unexpected(contact_invalid("shared native Wire owners are equal"));
    }
  }
  return shared;
}

// Step 6: every end meets the wires, buses and harnesses under it. Several wires ending on one
// pin end are one shared wire end, however many they are.
SourceRenderResult<void> attach_to_connections(Run& run) {
  auto& ends = run.ends.items;
  for (std::uint64_t i = 0; i < ends.size(); ++i) {
    PartEndpoint& e = ends[i];
    if (e.hidden) continue;
    const ContactPoint p{e.x, e.y};
    std::vector<std::uint64_t> hits;
    // The buses under a bus-entry end.
    std::vector<ContactOwner> buses;
    // The loop walks the finder's shared result, so nothing inside it may call near again.
    for (std::uint64_t k : run.finder.near(p)) {
      const ContactConnection& c = run.connections.items[k];
      // A pin can meet wires but not buses or harnesses; other ends are tested against all three.
      if (c.closed || (e.kind == 0 && c.kind != 0)) continue;
      // A bus under a bus-entry end is noted and not attached: the entry keeps its physical owner
      // free for the wire, and the bus is linked to it through the lists filled below.
      if (e.kind == 6 && c.kind == 1) {
        auto on = point_on_connection_path(c, p.x, p.y);
        if (!on) return platform::forward_error(on);
        if (*on) {
          if (auto ok = push_unique_descriptor(buses, c.path.owner, run.budget); !ok) return ok;
        }
        continue;
      }
      // The end was joined to a coincident end before, and a second owner is not looked for.
      if (!e.physical_owner.is_none()) continue;
      auto on = endpoint_on_connection(c, p.x, p.y, e.kind != 6);
      if (!on) return platform::forward_error(on);
      if (*on) hits.push_back(k);
    }
    // Two or more hits are accepted for a pin end when all are wires and the proof holds. The
    // wires are then recorded together and the pin's physical_owner stays empty, since no single
    // wire was chosen. A port over a wire and a bus is refused.
    if (hits.size() >= 2) {
      const bool all_wires = std::all_of(hits.begin(), hits.end(), [&](std::uint64_t k) {
        return run.connections.items[k].kind == 0;
      });
      if (!all_wires || (hits.size() > 2 && e.kind != 0)) return std::unexpected(refuse(e.owner_slot, kPinChoice));
      auto shared = prove_shared_wire_end(run, e, hits);
      if (!shared) return platform::forward_error(shared);
      if (auto ok = run.shared_wire_ends.push(std::move(*shared), run.budget); !ok) return ok;
    } else if (hits.size() == 1) {
      if (auto ok = attach_endpoint(e, run.connections.items[hits[0]], run.budget); !ok) return ok;
    }
    if (e.kind == 6 && hits.size() < 2) {
      for (const ContactOwner& bus : buses) {
        if (bus.kind != ContactOwner::kBus) return std::unexpected(contact_invalid("native BusEntry Bus kind differs"));
        if (auto ok = add_bus_entry_of_bus(run, bus.slot, e.identity()); !ok) return ok;
      }
      // A row is pushed even when no bus lies under the end, so an empty list says that the end
      // was looked at. The same contacts are filed the other way round, by bus, in the loop above.
      if (auto ok = run.bus_entry_buses.push({e.identity(), buses}, run.budget); !ok) return ok;
    }
  }
  return {};
}

bool sheet_has_directives(const Run& run) {
  // Chooses between the two labelling passes. A component or power port is enough for the fuller
  // one, even if the sheet has no directive record.
  for (Slot s = 0; s < run.d.slot_count(); ++s) {
    if (run.in_scope(s) && (run.is(s, V::Component) || run.is(s, V::PowerPort) || run.is(s, V::NoErc) ||
                            run.is(s, V::ParameterSet))) {
      return true;
    }
  }
  return false;
}

// Step 9: the pieces of every connection into the two indexes.
SourceRenderResult<void> register_path_arrays(Run& run, const ContactConnection& c) {
  // Enters each piece of a drawn connection at both its ends, so a point's entries tell how many
  // pieces end there. A wire with corners A, B, C gives A one, B two and C one.
  std::uint8_t owner_kind = 0;
  if (run.is(c.slot, V::Wire)) owner_kind = ContactOwner::kWire;
  else if (run.is(c.slot, V::Bus)) owner_kind = ContactOwner::kBus;
  else if (run.is(c.slot, V::SignalHarness)) owner_kind = ContactOwner::kSignalHarness;
  else return std::unexpected(contact_invalid("native physical array source differs"));
  if (!same_contact_owner(c.path.owner, ContactOwner::of_slot(owner_kind, c.slot))) {
    return std::unexpected(contact_invalid("native physical array identity differs"));
  }
  // Wires go to one index, buses and signal harnesses to the other. The first becomes the junction
  // sites, the second the middle contacts, so crossings of the two layers are never counted
  // together.
  ContactPointIndex& index = owner_kind == ContactOwner::kWire ? run.wire_index : run.other_index;
  const ContactVertex* previous = nullptr;
  for (const ContactVertex& v : c.path.vertices.items) {
    if (v.on_segment != 0) continue;
    // A corner repeated in place makes no piece, and previous stays where it was. Corners 0 and 1
    // at (0,0) and 2 at (10,0) give one piece with the key {0, 2, slot}.
    if (previous != nullptr && previous->x == v.x && previous->y == v.y) continue;
    if (previous != nullptr) {
      const SegmentIdentity key{previous->sequence, v.sequence, c.slot};
      if (auto ok = index.insert(previous->x, previous->y, key, 1, c.width, run.budget); !ok) return ok;
      if (auto ok = index.insert(v.x, v.y, key, 1, c.width, run.budget); !ok) return ok;
    }
    previous = &v;
  }
  return {};
}

// Adds each visible end to the number of contacts at its point, in the map its layer uses:
// aggregate ends go to middle, the others to sites. Bus-entry ends are left out. The two charges
// must be those used when the maps were made, so that growth is charged from their present size
// on.
SourceRenderResult<void> count_ends(Run& run, JunctionMap& sites, HashCharge& site_charge, JunctionMap& middle,
                                    HashCharge& middle_charge) {
  // The sites the ends open, per layer in the order opened; merged into the maps at the end.
  struct Opened {
    FlatKeyIndex<ContactPoint, ContactPointHash> points;
    std::vector<JunctionSite> sites;
  };
  Opened opened[2];
  for (std::uint64_t i = 0; i < run.ends.size(); ++i) {
    const PartEndpoint& e = run.ends.items[i];
    if (e.hidden || e.kind == 6) continue;
    auto aggregate = endpoint_is_aggregate(run, i);
    if (!aggregate) return platform::forward_error(aggregate);
    JunctionMap& map = *aggregate ? middle : sites;
    HashCharge& charge = *aggregate ? middle_charge : site_charge;
    Opened& layer = opened[*aggregate ? 1 : 0];
    const ContactPoint p{e.x, e.y};
    JunctionSite* site = nullptr;
    // The maps stay unchanged during the loop. A point without a site is collected in opened,
    // which keeps the pointer valid and puts all new rows in by one merge per layer.
    if (auto it = map.find(p); it != map.end()) {
      site = &it->second;
    } else {
      const auto added = layer.points.add(p);
      if (!added) return std::unexpected(contact_budget_error());
      if (added->second) {
        if (auto ok = charge.reserve_one(run.budget); !ok) return ok;
        // A new site starts at zero and is counted below like an existing one, so two ends at a
        // fresh point leave it at 2.
        if (!platform::try_emplace_back(layer.sites, JunctionSite{0, 0, false})) return std::unexpected(contact_budget_error());
        charge.inserted();
      }
      site = &layer.sites[added->first];
    }
    if (site->count == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(contact_budget_error());
    ++site->count;
  }
  for (int layer = 0; layer < 2; ++layer) {
    JunctionMap::container rows;
    if (!platform::try_reserve(rows, opened[layer].sites.size())) return std::unexpected(contact_budget_error());
    for (std::uint64_t k = 0; k < opened[layer].sites.size(); ++k) {
      rows.emplace_back(opened[layer].points.keys()[k], opened[layer].sites[k]);
    }
    // Points were opened in the order of the ends, while merge_sorted needs them by key. None of
    // them is in the map yet, as those were found by the lookup above.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!(layer == 0 ? sites : middle).merge_sorted(rows)) return std::unexpected(contact_budget_error());
  }
  return {};
}

}  // namespace
}  // namespace mixed

// The usual entry, with the standard byte limit; the function below takes the limit as an
// argument.
SourceRenderResult<SourceContacts> build_mixed_source_contacts(const SourceDocument& d, std::int32_t width,
                                                               std::int32_t height) {
  return mixed::build_mixed_source_contacts_within(d, width, height, kContactByteLimit);
}

// Runs the steps in an order they depend on: records become ends and connections, coincident ends
// are joined, the rest meet the wires under them, then labels, links and junction counts follow.
// The first error ends the run and no partial result is returned.
SourceRenderResult<SourceContacts> mixed::build_mixed_source_contacts_within(const SourceDocument& d, std::int32_t width,
                                                                            std::int32_t height, std::uint64_t byte_limit) {
  using V = sch::SchRecordVariant;
  if (auto ok = check_document_contact_context(d); !ok) return platform::forward_error(ok);
  const std::uint64_t n = d.slot_count();
  if (n == 0 || !d.is_kind(0, V::Sheet)) return std::unexpected(contact_invalid("native mixed contact root differs"));
  // Later steps index these tables by slot, so they must have one row per record.
  if (d.entry_anchors.size() != n || d.harness_type.size() != n) {
    return std::unexpected(contact_invalid("native mixed getter inventory differs"));
  }
  // Sheets with the proximity setting have their near points pulled together first, as plain
  // sheets do; from there on every contact is exact.
  const std::int64_t unit = d.records[0]->get_if<V::Sheet>()->display_unit.value;
  // The mask clears the bits worth 2 and 4. Units 0, 2, 4 and 6 therefore pass false, while 1 or 8
  // pass true.
  auto geometry = ContactGeometry::read(d, (unit & ~std::int64_t{6}) != 0, "unqualified_mixed_contact_proximity");
  if (!geometry) return platform::forward_error(geometry);
  mixed::Run run{d, std::move(*geometry), width, height};
  // Set before the first charge, so the whole run counts against the caller's limit.
  run.budget.limit = byte_limit;
  {
    // Nearly every connection is one of the sheet's wires, buses and signal harnesses: room for
    // them at once, so that no row is moved as the list grows. A hint (the charges model the
    // list as before), dropped when its memory is refused.
    std::uint64_t physical = 0;
    for (Slot s = 0; s < n; ++s) {
      if (run.in_scope(s) && (run.is(s, V::Wire) || run.is(s, V::Bus) || run.is(s, V::SignalHarness))) ++physical;
    }
    if (platform::try_reserve(run.connections.items, physical) && platform::try_reserve(run.first_of_owner, physical)) {
      (void)run.owners_met.reserve(physical);
    }
  }

  if (auto ok = mixed::admit(run); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::check_entry_projection(run); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::group_points(run); !ok) return platform::forward_error(ok);
  // Built after admission, when all drawn connections are listed, and before the joins, which are
  // closed and would be skipped anyway.
  if (auto ok = run.finder.build(run.connections.items, width, height, run.budget); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::join_pairs(run); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::attach_to_connections(run); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::sheet_has_directives(run) ? mixed::attach_mixed_directives(run) : mixed::attach_plain_labels(run); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = check_blanket_actors(run.blankets.items, d); !ok) return platform::forward_error(ok);
  // The finder's and the end groups' last readers are done.
  run.finder = mixed::ConnectionFinder{};
  run.group_index = {};
  run.groups = {};

  // Nearly every point of the two indexes is a corner of a wire (or of a bus or harness).
  std::uint64_t corners[2] = {0, 0};
  // Vertices are counted, not corners, so the figure may be larger than the points really entered.
  for (const ContactConnection& c : run.connections.items) {
    if (c.present) corners[c.path.owner.kind == ContactOwner::kWire ? 0 : 1] += c.path.vertices.size();
  }
  run.wire_index.reserve_points(corners[0]);
  run.other_index.reserve_points(corners[1]);
  // A path has fewer pieces than vertices: one allocation holds every connection's pieces.
  if (!platform::try_reserve(run.attached, corners[0] + corners[1]) ||
      !platform::try_allocating([&] { run.attached_sequence.assign(run.connections.size(), 0); })) {
    return std::unexpected(contact_budget_error());
  }
  for (std::uint64_t i = 0; i < run.connections.size(); ++i) {
    ContactConnection& c = run.connections.items[i];
    if (!c.present) continue;
    if (auto ok = mixed::register_path_arrays(run, c); !ok) return platform::forward_error(ok);
    // Each connection remembers its stretch of the shared list: with 3 and then 1 pieces, the
    // first has 0 and 3, the second 3 and 1.
    c.attached_first = run.attached.size();
    if (auto ok = c.path.append_segments(run.attached, run.budget); !ok) return platform::forward_error(ok);
    c.attached_count = run.attached.size() - c.attached_first;
    // The path's next sequence number as it stands now. If it is the same later, no vertex was
    // added and the stretch is still a true copy of the path.
    run.attached_sequence[i] = c.path.next_sequence;
  }
  if (auto ok = mixed::resolve_mixed_links(run); !ok) return platform::forward_error(ok);

  PartContactTopology topology;
  for (std::uint64_t i = 0; i < run.connections.size(); ++i) {
    const ContactConnection& c = run.connections.items[i];
    if (!c.present) continue;
    std::vector<ContactSegment> pieces;
    if (c.path.next_sequence == run.attached_sequence[i]) {
      // No vertex came since the links took the pieces: the same rows, read from the one list
      // rather than from the path, charged as the path's own list would be.
      if (auto ok = charge_pushed_list(c.attached_count, 168, run.budget); !ok) return platform::forward_error(ok);
      const auto first = run.attached.begin() + static_cast<std::ptrdiff_t>(c.attached_first);
      if (!platform::try_allocating([&] { pieces.assign(first, first + static_cast<std::ptrdiff_t>(c.attached_count)); })) {
        return std::unexpected(contact_budget_error());
      }
    } else {
      // The path has grown since, so its pieces are cut afresh; the stretch in attached keeps the
      // state the links worked with.
      auto segments = c.path.segments(run.budget);
      if (!segments) return platform::forward_error(segments);
      pieces = std::move(segments->items);
    }
    if (auto ok = run.budget.charge(32); !ok) return platform::forward_error(ok);
    topology.wire_segments.push_back({c.slot, std::move(pieces)});
  }
  if (auto ok = mixed::collect_segment_sources(run); !ok) return platform::forward_error(ok);
  if (auto ok = mixed::collect_pin_middle_sources(run); !ok) return platform::forward_error(ok);
  run.pieces = mixed::PieceIndex{};  // its last reader is done

  // Each charge follows one map through both its stages: the collapse of the index here and the
  // sites added by count_ends.
  HashCharge site_charge(40), middle_charge(40);
  auto sites = collapse_point_index(std::move(run.wire_index), site_charge, run.budget);
  if (!sites) return platform::forward_error(sites);
  auto middle = collapse_point_index(std::move(run.other_index), middle_charge, run.budget);
  if (!middle) return platform::forward_error(middle);
  if (auto ok = mixed::count_ends(run, *sites, site_charge, *middle, middle_charge); !ok) return platform::forward_error(ok);

  // Pays for the two copies made below before they are made.
  if (auto ok = run.budget.charge(d.admitted.size() + d.template_member.size()); !ok) return platform::forward_error(ok);
  SourceContacts out;
  out.slot_contacts = std::move(run.slot_contacts);
  MixedContacts m;
  m.blanket_actors = std::move(run.blankets.items);
  m.connections = std::move(run.connections.items);
  m.attached = std::move(run.attached);
  m.link_groups = std::move(run.link_groups);
  m.bus_entry_buses = std::move(run.bus_entry_buses.items);
  m.bus_entries_of_bus = std::move(run.bus_entries_of_bus);
  m.generated_bus_entries = std::move(run.generated.items);
  // Runs after the connections and link groups have been moved into m, as it works on that object.
  if (auto ok = index_mixed_links(m); !ok) return platform::forward_error(ok);
  out.mixed = std::move(m);
  // The ends can be moved out now because count_ends, which reads them, is done.
  topology.endpoints = std::move(run.ends.items);
  topology.ranges = std::move(run.ranges.items);
  topology.shared_wire_ends = std::move(run.shared_wire_ends.items);
  out.topology = std::move(topology);
  out.admission_copy = d.admitted;
  out.exclusion_copy = d.template_member;
  out.junction_sites = std::move(*sites);
  out.middle_contacts = std::move(*middle);
  out.root_slot = 0;
  out.record_count = n;
  return out;
}

}  // namespace norvex::schematic::source_contacts
