// The ends carried by components on a mixed sheet, and the contacts of its net labels, No-ERC
// markers and parameter sets.

#include <algorithm>
#include <optional>

#include "platform/fallible_alloc.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/source_contacts/bus_signals.hpp"
#include "schematic/source_contacts/mixed_run.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts::mixed {

namespace {

using V = sch::SchRecordVariant;

constexpr std::string_view kSectionOrder = "unqualified_mixed_directive_section_order";

// The hidden-pin name rules of plain sheets, without their refusal of slice names: a pin named
// as a bus slice is an aggregate end here.
SourceRenderResult<void> check_hidden_pin_name(const SourceDocument& d, Slot slot, const sch::Pin& pin, bool hidden) {
  // The pin's own flag decides whether a net text entry is required. The narrower argument is
  // false when the component shows its hidden pins, and then a non-empty text is accepted.
  if (!pin.is_hidden.value) return {};
  const auto& nets = d.pin_net_text;
  if (slot >= nets.size() || !nets[slot]) return std::unexpected(refuse(slot, "unqualified_native_hidden_net_name_context"));
  if (hidden && !nets[slot]->empty()) return std::unexpected(refuse(slot, "unqualified_native_hidden_pin_name"));
  return {};
}

// A directive's section (by its place among the sections) at the directive's point.
struct SectionRow {
  ContactPoint point;
  // Index into run.slot_contacts, so a row holds only while no section is inserted or removed
  // before it.
  std::uint64_t section = 0;
};

// A parameter set counts by its kind alone; other records count only when their facts carry label
// text or the active flag.
bool directive_record(const Run& run, Slot s) {
  const SlotFacts f = run.geometry.facts(s);
  return f.has(SlotFacts::kLabelText) || f.has(SlotFacts::kActive) || f.kind == V::ParameterSet;
}

// The connections under a point, owners in table order, without duplicates.
SourceRenderResult<std::vector<ContactOwner>> touched_at(Run& run, ContactPoint p) {
  std::vector<ContactOwner> touched;
  // The finder only narrows the candidates; the path test below decides whether the point is
  // really on a connection.
  for (std::uint64_t k : run.finder.near(p)) {
    const ContactConnection& c = run.connections.items[k];
    auto on = point_on_connection_path(c, p.x, p.y);
    if (!on) return platform::forward_error(on);
    if (*on) {
      if (auto ok = push_unique_descriptor(touched, c.path.owner, run.budget); !ok) return platform::forward_error(ok);
    }
  }
  return touched;
}

// A parameter set joining two or three top-level wires at their shared corner, nothing else
// there.
SourceRenderResult<void> prove_directive_wire_join(Run& run, Slot s, ContactPoint p, const std::vector<ContactOwner>& t) {
  // Two kinds of failure are kept apart here. A layout that is not accepted is refused with the
  // section order reason, while records, owners and connection models that contradict each other
  // are reported as invalid.
  const SourceDocument& d = run.d;
  const auto refused = [&] { return std::unexpected(refuse(s, kSectionOrder)); };
  if (!run.is(s, V::ParameterSet)) return refused();
  if (t.size() < 2 || t.size() > 3) return refused();
  for (const ContactOwner& o : t) {
    if (o.kind != ContactOwner::kWire) return refused();
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      // The list from touched_at has no repeats, so an equal pair means inconsistent data and not
      // an unusual layout.
      if (same_contact_owner(t[i], t[j])) return std::unexpected(contact_invalid("native directive physical membership is duplicated"));
    }
  }
  if (!run.has_owner(s)) return std::unexpected(contact_invalid("native directive owner is absent"));
  const Slot root = run.owner(s);
  if (!run.is(root, V::Sheet) || run.has_owner(root)) return std::unexpected(contact_invalid("native directive root differs"));
  // The obstacles are gathered once, for the first parameter set that gets this far, and kept in
  // the run for later ones. Ends pushed into run.ends after that would not be seen, so the ends
  // must be complete before directives are attached.
  if (!run.join_obstacles) {
    Run::JoinObstacles obstacles;
    std::vector<PointRow> points;
    for (const PartEndpoint& e : run.ends.items) {
      if (!platform::try_emplace_back(points, PointRow{{e.x, e.y}})) return std::unexpected(contact_budget_error());
    }
    for (Slot k = 0; k < d.slot_count(); ++k) {
      if (!run.in_scope(k)) continue;
      if (run.is(k, V::Blanket)) obstacles.blanket = true;
      // A wire with a single point has no segment to test, so it is treated as an obstacle at that
      // point.
      const bool obstacle = run.is(k, V::Junction) || (run.is(k, V::Wire) && run.geometry.count(k) == 1);
      if (obstacle && !platform::try_emplace_back(points, PointRow{run.geometry.at(k)})) {
        return std::unexpected(contact_budget_error());
      }
    }
    obstacles.points.assign(std::move(points));
    run.join_obstacles = std::move(obstacles);
  }
  // A blanket in scope refuses the join wherever it lies; the other obstacles matter only at this
  // very point.
  if (run.join_obstacles->blanket || run.join_obstacles->points.contains(p)) return refused();
  for (const ContactOwner& o : t) {
    if (!run.is(o.slot, V::Wire)) return std::unexpected(contact_invalid("native directive Wire source differs"));
    if (!run.in_scope(o.slot) || !run.has_owner(o.slot) || run.owner(o.slot) != root) {
      return std::unexpected(contact_invalid("native directive Wire owner differs"));
    }
    const auto vs = run.geometry.of(o.slot);
    // The point must be a vertex of each wire, and just once. On (0,0), (10,0), (10,10) the point
    // (10,0) passes, while (5,0) lies on the wire but is no vertex and is refused.
    if (vs.size() < 2 || std::count(vs.begin(), vs.end(), p) != 1) return refused();
    auto model = run.linked(o);
    if (!model) return std::unexpected(contact_invalid("native directive Wire model is absent"));
    const ContactConnection* it = *model;
    if (!it->present || it->closed || it->kind != 0 || it->slot != o.slot) {
      return std::unexpected(contact_invalid("native directive Wire model differs"));
    }
  }
  // The wires' own vertices have been checked; this pass looks at the segments of whatever
  // connection runs near the point. One that touches it must belong to a joined wire and must end
  // there, so a foreign connection or a member passing straight through is refused.
  for (std::uint64_t k : run.finder.near(p)) {
    const ContactConnection& c = run.connections.items[k];
    const ContactVertex* previous = nullptr;
    for (const ContactVertex& v : c.path.vertices.items) {
      // Vertices marked as lying on a segment are skipped, so that previous and v span a whole
      // segment. Otherwise such a vertex at the point would look like a segment end.
      if (v.on_segment != 0) continue;
      if (previous != nullptr) {
        auto on = native_point_on_segment(p.x, p.y, previous->x, previous->y, v.x, v.y, 0);
        if (!on) return platform::forward_error(on);
        const bool at_end = ContactPoint{previous->x, previous->y} == p || ContactPoint{v.x, v.y} == p;
        const bool member = std::any_of(t.begin(), t.end(), [&](const ContactOwner& o) { return same_contact_owner(o, c.path.owner); });
        if (*on && (!member || !at_end)) return refused();
      }
      previous = &v;
    }
  }
  return {};
}

// An unattached end under a label with nothing else gets a contact of its own.
SourceRenderResult<ContactOwner> isolate_end(Run& run, std::uint64_t index, ContactPoint p) {
  PartEndpoint& end = run.ends.items[index];
  std::uint8_t kind = 0;
  // An end whose slot is outside the document is accepted only for kind 7.
  if (end.slot >= run.d.slot_count() && end.kind != 7) return std::unexpected(contact_invalid("native mixed pin source kind differs"));
  auto slice = run.end_names_slice(index);
  if (!slice) return platform::forward_error(slice);
  // The slice test wins over the harness test: 1 for an end that names a slice, 2 for a harness
  // side, 0 for the rest.
  if (*slice) kind = 1;
  else if (endpoint_is_harness_side(run.d, end.kind, end.slot)) kind = 2;
  const ContactOwner owner = ContactOwner::isolated(end.identity());
  auto c = synthetic_connection(owner, p, kind, run.budget);
  if (!c) return platform::forward_error(c);
  // The end is tied to the contact before the contact is moved into the run, as c must not be used
  // after that.
  if (auto ok = attach_endpoint(end, *c, run.budget); !ok) return platform::forward_error(ok);
  if (auto ok = run.add_connection(std::move(*c)); !ok) return platform::forward_error(ok);
  return owner;
}

// The ends at a label's point: attached ones bring their direct join, a lone unattached one
// gets its own contact when the label touches nothing else.
SourceRenderResult<void> ends_at_label(Run& run, ContactPoint p, std::vector<ContactOwner>& touched) {
  for (const std::uint64_t index : run.ends_at(p)) {
    PartEndpoint& e = run.ends.items[index];
    if (e.kind == 6) continue;
    // An attached end adds an owner only if its connection is closed. Other connections through
    // this point are left to touched_at.
    if (!e.physical_owner.is_none()) {
      // Only a direct join is closed; an owner's first connection is its only one.
      auto linked = run.linked(e.physical_owner);
      if (linked && (*linked)->closed) {
        if (auto ok = push_unique_descriptor(touched, (*linked)->path.owner, run.budget); !ok) return ok;
      }
    } else if (touched.empty()) {
      auto owner = isolate_end(run, index, p);
      if (!owner) return platform::forward_error(owner);
      if (auto ok = push_unique_descriptor(touched, *owner, run.budget); !ok) return ok;
    }
  }
  return {};
}

// The NUL characters at both ends are trimmed before the name is judged. The record must be a net
// label, since its type is not checked here.
SourceRenderResult<bool> label_names_slice(const Run& run, Slot s) {
  return bus_signal_slice(s, trimmed_label_text(run.d.record(s)->get_if<V::NetLabel>()->text.value.view()));
}

// Gives a label that touches nothing a one-point connection of its own, owned by the label's slot,
// with kind 1 when its name is a slice and 0 otherwise.
SourceRenderResult<ContactOwner> free_label(Run& run, Slot s) {
  auto slice = label_names_slice(run, s);
  if (!slice) return platform::forward_error(slice);
  const ContactOwner owner = ContactOwner::of_slot(ContactOwner::kNetLabel, s);
  auto c = synthetic_connection(owner, run.geometry.at(s), *slice ? 1 : 0, run.budget);
  if (!c) return platform::forward_error(c);
  if (auto ok = run.add_connection(std::move(*c)); !ok) return platform::forward_error(ok);
  return owner;
}

SourceRenderResult<void> push_section(Run& run, Slot s, std::vector<ContactOwner> touched) {
  // The budget is charged before the section is stored, so a failed charge leaves the sections as
  // they were.
  if (auto ok = run.budget.charge(32); !ok) return ok;
  run.slot_contacts.push_back({s, std::move(touched)});
  return {};
}

}  // namespace

// Adds one end to run.ends for each pin that is a direct child of the component, in scope and in
// the shown part. Pins of other parts are skipped before their names are checked, so they cannot
// cause a refusal.
SourceRenderResult<void> collect_part_endpoints(Run& run, Slot c) {
  const SourceDocument& d = run.d;
  const sch::SchRecord* r = d.record(c);
  const auto* component = r ? r->get_if<V::Component>() : nullptr;
  if (component == nullptr) return std::unexpected(contact_invalid("native mixed Part source differs"));
  for (Slot child : d.index.children_of(c)) {
    if (!run.in_scope(child) || !run.is(child, V::Pin)) continue;
    const sch::SchRecord& pr = *d.record(child);
    const auto* pin = pr.get_if<V::Pin>();
    if (!pin_in_shown_part(*component, pr)) continue;
    // A component that shows its hidden pins overrides the pin's flag: with both set, the end is
    // recorded as not hidden.
    const bool hidden = pin->is_hidden.value && !component->show_hidden_pins.value;
    if (auto ok = check_hidden_pin_name(d, child, *pin, hidden); !ok) return ok;
    if (auto ok = check_mixed_core_identity(d, child); !ok) return ok;
    const ContactPoint p = run.geometry.at(child);
    // The end starts without a physical owner, which is how ends_at_label recognises an unattached
    // one.
    PartEndpoint e{0, 0, child, ContactOwner::none(), c, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), hidden};
    if (auto ok = run.ends.push(e, run.budget); !ok) return ok;
  }
  return {};
}

// Works in three passes whose order matters. The first records what each directive touches before
// any contact is added here, the second brings in component ends and may create isolated contacts,
// and only then can a label that still has an empty list be called free. Each directive gets one
// section, in slot order.
SourceRenderResult<void> attach_mixed_directives(Run& run) {
  const SourceDocument& d = run.d;
  // Touched lists.
  for (Slot s = 0; s < d.slot_count(); ++s) {
    if (!run.in_scope(s) || !directive_record(run, s)) continue;
    if (run.is(s, V::NetLabel)) {
      if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
      // Only a refusal matters here, so the result is dropped. Checking now means that a label
      // with a bad name is refused even if it touches a connection and never reaches free_label.
      if (auto slice = label_names_slice(run, s); !slice) return platform::forward_error(slice);
    }
    const ContactPoint p = run.geometry.at(s);
    auto touched = touched_at(run, p);
    if (!touched) return platform::forward_error(touched);
    // Labels may touch several connections without proof; any other directive on two or more must
    // pass the wire join test.
    if (!run.is(s, V::NetLabel) && touched->size() >= 2) {
      if (auto ok = prove_directive_wire_join(run, s, p, *touched); !ok) return ok;
    }
    if (auto ok = push_section(run, s, std::move(*touched)); !ok) return ok;
  }
  // Ends at the directives.
  for (LabelSection& section : run.slot_contacts) {
    if (auto ok = ends_at_label(run, run.geometry.at(section.slot), section.contacts); !ok) return ok;
  }
  // Free labels, and the directives placed on them. The directives' sections are found by
  // point, in section order, from a table made on the first free label.
  std::optional<SortedPointRows<SectionRow>> directives;
  for (std::size_t i = 0; i < run.slot_contacts.size(); ++i) {
    const Slot s = run.slot_contacts[i].slot;
    // A label that gained an owner in either earlier pass is not free and is left as it is.
    if (!run.is(s, V::NetLabel) || !run.slot_contacts[i].contacts.empty()) continue;
    auto owner = free_label(run, s);
    if (!owner) return platform::forward_error(owner);
    if (auto ok = push_unique_descriptor(run.slot_contacts[i].contacts, *owner, run.budget); !ok) return ok;
    // One table serves all free labels, because this loop adds no sections and moves no points, so
    // the stored section numbers stay right.
    if (!directives) {
      std::vector<SectionRow> rows;
      for (std::uint64_t k = 0; k < run.slot_contacts.size(); ++k) {
        const Slot other = run.slot_contacts[k].slot;
        // Labels are left out of the table, so a free label's owner is handed to the other
        // directives at its point but not to another label.
        if (run.is(other, V::NetLabel)) continue;
        if (!platform::try_emplace_back(rows, SectionRow{run.geometry.at(other), k})) {
          return std::unexpected(contact_budget_error());
        }
      }
      if (!platform::try_allocating([&] { directives.emplace().assign(std::move(rows)); })) {
        return std::unexpected(contact_budget_error());
      }
    }
    // If the free label is at (100,200) and a parameter set there has section 3, the row found
    // carries 3 and the label's owner joins the contacts of section 3.
    for (const SectionRow& row : directives->at(run.geometry.at(s))) {
      if (auto ok = push_unique_descriptor(run.slot_contacts[row.section].contacts, *owner, run.budget); !ok) return ok;
    }
  }
  return {};
}

// The variant for net labels alone, done in a single pass. Each label is finished before the next,
// so contacts made for an earlier label are already in the run when a later one is looked at.
SourceRenderResult<void> attach_plain_labels(Run& run) {
  const SourceDocument& d = run.d;
  for (Slot s = 0; s < d.slot_count(); ++s) {
    // A net label whose facts carry neither label text nor the active flag gets no section.
    if (!run.in_scope(s) || !run.is(s, V::NetLabel) || !directive_record(run, s)) continue;
    if (auto ok = check_mixed_core_identity(d, s); !ok) return ok;
    if (auto slice = label_names_slice(run, s); !slice) return platform::forward_error(slice);
    const ContactPoint p = run.geometry.at(s);
    auto touched = touched_at(run, p);
    if (!touched) return platform::forward_error(touched);
    if (auto ok = ends_at_label(run, p, *touched); !ok) return ok;
    // Both searches must come up empty before the label gets its own connection, or a label on a
    // component end would be split from it.
    if (touched->empty()) {
      auto owner = free_label(run, s);
      if (!owner) return platform::forward_error(owner);
      // The list is empty here, so no duplicate check is needed.
      touched->push_back(*owner);
    }
    if (auto ok = push_section(run, s, std::move(*touched)); !ok) return ok;
  }
  return {};
}

}  // namespace norvex::schematic::source_contacts::mixed
