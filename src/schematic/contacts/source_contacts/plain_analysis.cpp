// The contact analysis of a sheet without aggregate objects: identities and segments, the
// segment surface, label sections, part ends and their joins, manual junctions, link sections,
// T-contacts, pin windows and the junction sites.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <variant>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/contacts/source_contacts/contact_geometry.hpp"
#include "schematic/contacts/source_contacts/point_table.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;

constexpr std::uint64_t kGeometryPointLimit = 500000;
constexpr std::string_view kTopology = "unqualified_part_contact_topology";
constexpr std::string_view kBusRangeLabel = "unqualified_netlabel_bus_signal_context";

SourceRenderError refusal(Slot slot, std::string_view reason = kTopology) { return contact_refusal(slot, reason); }

// The ends that are shared wire ends, sorted once, so that each end is looked up by bisection
// rather than by walking every shared end.
class SharedEndSet {
 public:
  SourceRenderResult<void> build(std::span<const SharedWireEnd> shared) {
    if (!platform::try_reserve(ends_, shared.size())) return std::unexpected(contact_budget_error());
    for (const SharedWireEnd& s : shared) ends_.push_back(s.end);
    std::sort(ends_.begin(), ends_.end());
    return {};
  }
  bool contains(const ContactIdentity& end) const { return std::binary_search(ends_.begin(), ends_.end(), end); }

 private:
  std::vector<ContactIdentity> ends_;
};

// A point where in-scope wire vertices lie: the first wire and vertex there (in slot, then
// vertex order) and whether every vertex there is of that wire.
struct VertexSiteRow {
  ContactPoint point;
  Slot wire_slot = 0;
  std::uint64_t vertex = 0;
  bool unique = true;
  std::uint32_t position = 0;  // the vertex's place among the geometry's points
};

// Everything the stages share: the document, the one point accessor, the lists and trees.
struct Plain {
  const SourceDocument& d;
  ContactGeometry geometry;
  ContactBudget budget;
  std::uint32_t tolerance = 0;
  BudgetedList<SurfaceIdentity, 24> identities;
  BudgetedList<SegmentIdentity, 24> segments;
  std::vector<ContactBox> segment_boxes;
  std::optional<ContactSurface> segment_surface;
  std::vector<ContactBox> identity_boxes;
  std::optional<ContactSurface> identity_surface;
  ContactPointIndex index;
  // The points of in-scope wires with exactly one vertex, and of every in-scope wire vertex.
  SortedPoints single_vertex_wires;
  SortedPointRows<VertexSiteRow> vertex_sites;
  // Per geometry point of an in-scope wire, its row in `vertex_sites`: the point index numbers
  // the sites of wire vertices so, and finds them without hashing.
  std::vector<std::uint32_t> vertex_site;
  // Reused by the walks over each wire's vertices.
  std::vector<std::uint8_t> first_vertex;
  std::vector<std::uint32_t> vertex_scratch;
  // Where the page records what it draws approximately; null refuses what the rules do not prove.
  PageApproximations* approximations = nullptr;

  std::uint32_t site_of(Slot wire_slot, std::uint64_t vertex) const {
    return vertex_site[geometry.first(wire_slot) + vertex];
  }
  // An insert into the point index at a point that may or may not be a wire vertex.
  SourceRenderResult<void> index_at(ContactPoint p, const SegmentIdentity& segment, std::uint8_t mark,
                                    std::uint64_t width) {
    if (const VertexSiteRow* row = vertex_sites.find(p)) {
      return index.insert_at_site(static_cast<std::uint32_t>(vertex_sites.place(row)), p.x, p.y, segment, mark, width,
                                  budget);
    }
    return index.insert(p.x, p.y, segment, mark, width, budget);
  }

  // The record itself, for what the slot facts do not hold.
  const sch::SchRecord* record(Slot s) const { return d.record(s); }
  bool in_scope(Slot s) const { return geometry.in_scope(s); }
  bool is(Slot s, V v) const { return geometry.is(s, v); }
  bool owned_by_root(Slot s) const { return geometry.facts(s).has(SlotFacts::kRootOwned); }
  bool has_owner(Slot s) const { return geometry.facts(s).has(SlotFacts::kHasOwner); }
  Slot owner(Slot s) const { return d.index.owners[s].slot; }
  bool owner_is(Slot s, V v) const { return has_owner(s) && is(owner(s), v); }
  bool manual_junction(Slot s) const {
    const SlotFacts f = geometry.facts(s);
    return f.kind == V::Junction && f.has(SlotFacts::kLocked) && f.has(SlotFacts::kHasOwner);
  }
  bool counting_label(Slot s) const { return geometry.facts(s).has(SlotFacts::kLabelText); }
  bool active_no_erc(Slot s) const { return geometry.facts(s).has(SlotFacts::kActive); }
  // A directive whose point takes part: a net label with text, a parameter set or an active
  // No-ERC marker.
  bool directive(Slot s) const { return counting_label(s) || is(s, V::ParameterSet) || active_no_erc(s); }
  std::uint64_t wire_width(Slot s) const { return wire(s) ? geometry.facts(s).width : 0; }
  bool wire(Slot s) const { return is(s, V::Wire); }

  ContactPoint identity_point(const SurfaceIdentity& id) const {
    switch (id.tag) {
      case 2: case 3: case 4: case 5: case 6: return geometry.at(id.slot);
      default: return is(id.slot, V::Junction) ? geometry.at(id.slot) : geometry.at(id.slot, id.index);
    }
  }
  std::pair<ContactPoint, ContactPoint> segment_ends(const SegmentIdentity& s) const {
    if (is(s.slot, V::Junction)) return {geometry.at(s.slot), geometry.at(s.slot)};
    return {geometry.at(s.slot, s.from), geometry.at(s.slot, s.to)};
  }
  // Calls `visit(segment index)` for segments whose box meets the point's box; stops on false.
  template <class F>
  void segments_near(ContactPoint p, std::uint32_t t, F&& visit) const {
    segment_surface->query(grown_point_box(p.x, p.y, t), visit);
  }
  // Segments that pass through the point (tolerance 0), in query order; the callback gets the
  // segment index and whether the point is strictly inside.
  template <class F>
  SourceRenderResult<void> segments_through(ContactPoint p, F&& visit) const {
    std::optional<SourceRenderError> failure;
    segments_near(p, 0, [&](std::uint64_t k) {
      const auto [a, b] = segment_ends(segments.items[k]);
      auto on = native_point_on_segment(p.x, p.y, a.x, a.y, b.x, b.y, 0);
      if (!on) {
        failure = on.error();
        return false;
      }
      if (!*on) return true;
      auto more = visit(k, p != a && p != b);
      if (!more) {
        failure = more.error();
        return false;
      }
      return *more;
    });
    if (failure) return std::unexpected(*failure);
    return {};
  }
  std::uint64_t vertices_equal(Slot wire_slot, ContactPoint p, std::uint64_t* first = nullptr) const {
    std::uint64_t count = 0;
    const auto vs = geometry.of(wire_slot);
    for (std::uint64_t i = 0; i < vs.size(); ++i) {
      if (vs[i] == p) {
        if (count == 0 && first != nullptr) *first = i;
        ++count;
      }
    }
    return count;
  }
};

// Whether a net label's text holds a bus range: "[", later "..", and after that "]".
bool names_bus_range(std::string_view label_text) {
  const std::string_view text = trimmed_label_text(label_text);
  const auto open = text.find('[');
  if (open == std::string_view::npos) return false;
  const std::string_view rest = text.substr(open + 1);
  const auto close = rest.find(']');
  return close != std::string_view::npos && rest.substr(0, close).find("..") != std::string_view::npos;
}

// Stage 4: the families the plain analysis handles, and where each may sit.
SourceRenderResult<void> admit_families(const Plain& c, bool part_flag) {
  const SourceDocument& d = c.d;
  for (Slot s = 0; s < d.slot_count(); ++s) {
    if (!c.in_scope(s)) continue;
    const bool tag1_component = c.owner_is(s, V::Component);
    bool admitted = false;
    switch (c.geometry.facts(s).kind) {
      case V::Sheet: admitted = s == 0; break;
      case V::Component: admitted = part_flag && c.owned_by_root(s); break;
      case V::Pin: case V::ImplementationList: case V::Implementation: admitted = part_flag && tag1_component; break;
      case V::IeeeSymbol: case V::Designator: admitted = part_flag && tag1_component; break;
      case V::Label: case V::Bezier: case V::Polyline: case V::Polygon: case V::Ellipse: case V::PieChart:
      case V::RoundRectangle: case V::EllipticalArc: case V::Arc: case V::Line: case V::Rectangle:
        admitted = c.has_owner(s) && (c.owned_by_root(s) || tag1_component);
        break;
      case V::Image: admitted = c.has_owner(s) && (c.owned_by_root(s) || (part_flag && tag1_component)); break;
      case V::NetLabel: {
        if (names_bus_range(c.record(s)->get_if<V::NetLabel>()->text.value.view())) {
          return std::unexpected(refusal(s, kBusRangeLabel));
        }
        admitted = c.owned_by_root(s);
        break;
      }
      case V::Port:
        if (auto ok = check_port_contact_support(s, *c.record(s)); !ok) return ok;
        admitted = c.owned_by_root(s);
        break;
      case V::PowerPort: admitted = part_flag && c.owned_by_root(s); break;
      // A placed component's symbol may carry text frames, drawn as its other graphics are.
      case V::TextFrame: admitted = c.owned_by_root(s) || (part_flag && tag1_component); break;
      case V::Note: case V::CompileMask: case V::Blanket: admitted = c.owned_by_root(s); break;
      case V::Junction:
        admitted = c.geometry.facts(s).has(SlotFacts::kLocked) ? c.owned_by_root(s) : !c.has_owner(s);
        break;
      case V::NoErc: case V::Wire: case V::ParameterSet: admitted = c.owned_by_root(s); break;
      case V::Parameter:
        admitted = c.has_owner(s) && !c.record(s)->get_if<V::Parameter>()->image_parameter &&
                   (c.owned_by_root(s) || c.owner_is(s, V::ParameterSet) || c.owner_is(s, V::Implementation) ||
                    (part_flag && (tag1_component || c.owner_is(s, V::Pin))));
        break;
      case V::ImplParams: admitted = part_flag && c.owner_is(s, V::Implementation); break;
      case V::MapDefinerList: admitted = part_flag && c.owner_is(s, V::Implementation); break;
      case V::MapDefiner: admitted = part_flag && c.owner_is(s, V::MapDefinerList); break;
      default: admitted = false; break;
    }
    if (!admitted) return std::unexpected(refusal(s, "unimplemented_source_contact_family"));
  }
  return {};
}

// Stage 7: identities, segments and the point index's run keys.
SourceRenderResult<void> collect_identities(Plain& c, std::uint64_t points) {
  const std::uint64_t n = c.d.slot_count();
  // Every in-scope wire vertex by point, one row per point: its first vertex (in slot, then
  // vertex order), whether another wire has a vertex there, and each vertex's row.
  std::vector<VertexSiteRow> vertices;
  std::vector<PointRow> single;
  if (!platform::try_reserve(vertices, points) ||
      !platform::try_allocating([&] { c.vertex_site.assign(c.geometry.total(), 0); })) {
    return std::unexpected(contact_budget_error());
  }
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || c.manual_junction(s) || !c.wire(s)) continue;
    const auto vs = c.geometry.of(s);
    for (std::uint64_t v = 0; v < vs.size(); ++v) {
      vertices.push_back(VertexSiteRow{vs[v], s, v, true, static_cast<std::uint32_t>(c.geometry.first(s) + v)});
    }
  }
  std::stable_sort(vertices.begin(), vertices.end(),
                   [](const VertexSiteRow& a, const VertexSiteRow& b) { return a.point < b.point; });
  std::uint64_t kept = 0;
  for (std::uint64_t i = 0; i < vertices.size(); ++i) {
    const std::uint32_t position = vertices[i].position;
    if (kept > 0 && vertices[kept - 1].point == vertices[i].point) {
      if (vertices[i].wire_slot != vertices[kept - 1].wire_slot) vertices[kept - 1].unique = false;
      c.vertex_site[position] = static_cast<std::uint32_t>(kept - 1);
      continue;
    }
    c.vertex_site[position] = static_cast<std::uint32_t>(kept);
    vertices[kept++] = vertices[i];
  }
  vertices.resize(kept);
  c.vertex_sites.assign(std::move(vertices));
  if (!c.index.use_sites(kept)) return std::unexpected(contact_budget_error());

  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s)) continue;
    if (c.manual_junction(s)) {
      if (auto ok = c.identities.push({1, 0, s}, c.budget); !ok) return ok;
      if (auto ok = c.identities.push({1, 1, s}, c.budget); !ok) return ok;
      if (auto ok = c.segments.push({0, 1, s}, c.budget); !ok) return ok;
    } else if (c.wire(s)) {
      const auto vs = c.geometry.of(s);
      if (vs.empty()) continue;
      if (vs.size() == 1 && !platform::try_emplace_back(single, PointRow{vs[0]})) {
        return std::unexpected(contact_budget_error());
      }
      std::uint64_t run = 0;
      for (std::uint64_t v = 0; v < vs.size(); ++v) {
        if (auto ok = c.identities.push({0, v, s}, c.budget); !ok) return ok;
        if (v >= 1) {
          if (auto ok = c.segments.push({v - 1, v, s}, c.budget); !ok) return ok;
          if (vs[v] != vs[v - 1]) {
            const SegmentIdentity key{run, v, s};
            const std::uint64_t width = c.wire_width(s);
            if (auto ok = c.index.insert_at_site(c.site_of(s, run), vs[run].x, vs[run].y, key, 1, width, c.budget); !ok) {
              return ok;
            }
            if (auto ok = c.index.insert_at_site(c.site_of(s, v), vs[v].x, vs[v].y, key, 1, width, c.budget); !ok) {
              return ok;
            }
            run = v;
          }
        }
      }
    }
  }
  c.single_vertex_wires.assign(std::move(single));
  for (Slot s = 0; s < n; ++s) {
    if (c.in_scope(s) && c.counting_label(s)) {
      if (auto ok = c.identities.push({2, 0, s}, c.budget); !ok) return ok;
    }
  }
  for (Slot s = 0; s < n; ++s) {
    if (c.in_scope(s) && (c.is(s, V::ParameterSet) || c.active_no_erc(s))) {
      if (auto ok = c.identities.push({3, 0, s}, c.budget); !ok) return ok;
    }
  }
  return {};
}

SourceRenderResult<void> build_segment_surface(Plain& c, std::int32_t w, std::int32_t h) {
  const std::uint64_t count = c.segments.size();
  if (auto ok = c.budget.charge(count * 32); !ok) return ok;
  core::reserve_bounded(c.segment_boxes, count);
  for (const auto& s : c.segments.items) {
    const auto [a, b] = c.segment_ends(s);
    c.segment_boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  auto surface = ContactSurface::create(w, h, &c.segment_boxes, c.budget);
  if (!surface) return platform::forward_error(surface);
  c.segment_surface = std::move(*surface);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (auto ok = c.segment_surface->insert(i, c.budget); !ok) return ok;
  }
  c.segment_surface->build_query_grid();
  return {};
}

// The wires and junctions under each label, parameter set and active No-ERC marker.
SourceRenderResult<LabelSections> build_label_sections(Plain& c) {
  BudgetedList<LabelSection, 32> sections;
  // Per slot the last label (by its number from 1) that met it, so that no label keeps a set.
  std::vector<std::uint64_t> seen_by;
  std::uint64_t label = 0;
  for (Slot s = 0; s < c.d.slot_count(); ++s) {
    if (!c.in_scope(s) || !c.directive(s)) continue;
    if (seen_by.empty() && !platform::try_allocating([&] { seen_by.assign(c.d.slot_count(), 0); })) {
      return std::unexpected(contact_budget_error());
    }
    const ContactPoint p = c.geometry.at(s);
    LabelSection section{s, {}};
    BudgetedList<ContactOwner, 64> contacts;
    ++label;
    HashCharge seen_charge(8);
    std::optional<SourceRenderError> failure;
    c.segments_near(p, c.tolerance, [&](std::uint64_t k) {
      const SegmentIdentity& seg = c.segments.items[k];
      const auto [a, b] = c.segment_ends(seg);
      auto on = native_point_on_segment(p.x, p.y, a.x, a.y, b.x, b.y, c.tolerance);
      if (!on) {
        failure = on.error();
        return false;
      }
      if (!*on || seen_by[seg.slot] == label) return true;
      if (auto ok = seen_charge.reserve_one(c.budget); !ok) {
        failure = ok.error();
        return false;
      }
      seen_by[seg.slot] = label;
      seen_charge.inserted();
      ContactOwner owner;
      if (c.wire(seg.slot)) {
        owner = ContactOwner::of_slot(ContactOwner::kWire, seg.slot);
      } else if (c.manual_junction(seg.slot)) {
        owner = ContactOwner::of_slot(ContactOwner::kManualJunction, seg.slot);
      } else {
        failure = contact_invalid("native physical section family differs");
        return false;
      }
      if (auto ok = contacts.push(owner, c.budget); !ok) {
        failure = ok.error();
        return false;
      }
      return true;
    });
    if (failure) return std::unexpected(*failure);
    if (auto ok = seen_charge.release(c.budget); !ok) return platform::forward_error(ok);
    section.contacts = std::move(contacts.items);
    if (auto ok = sections.push(std::move(section), c.budget); !ok) return platform::forward_error(ok);
  }
  return std::move(sections.items);
}

SourceRenderResult<void> append_label_contact(LabelSections& sections, Slot owner_slot, Slot label,
                                              ContactBudget& budget) {
  auto it = std::lower_bound(sections.begin(), sections.end(), owner_slot,
                             [](const LabelSection& s, Slot v) { return s.slot < v; });
  if (it == sections.end() || it->slot != owner_slot) return std::unexpected(contact_invalid("native contact owner is absent"));
  if (it->contacts.size() == it->contacts.capacity()) {
    // Charged as the list rule charges the modelled capacity of a contact list.
    auto grown = grow_list_capacity(it->contacts.size(), it->contacts.size(), 1, 64, budget);
    if (!grown) return platform::forward_error(grown);
  }
  it->contacts.push_back(ContactOwner::of_slot(ContactOwner::kNetLabel, label));
  return {};
}

// The part topology: ends, their sites, joins and the wire paths.
struct Topology {
  BudgetedList<PartEndpoint, 120> ends;
  BudgetedList<PartEndpointRange, 24> ranges;
  BudgetedList<WireSegments, 32> wire_segments;
  BudgetedList<ContactPath, 104> junction_paths;
  BudgetedList<SharedWireEnd, 64> shared_wire_ends;
};

// The visible ends at one point: the first, and the second when two share it.
struct EndSite {
  ContactPoint point;
  bool shared = false;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  // An arrangement the rules do not prove, on a page that draws it approximately: its ends stay
  // joined to nothing, so only the junctions the counts give are drawn there.
  bool unproven = false;
};
struct WireAttachment {
  bool inside_segment = false;
  std::uint64_t vertex = 0;
  std::uint64_t endpoint = 0;
};

SourceRenderResult<void> check_bus_signal_name(Slot slot, std::string_view text) {
  const auto open = text.find('[');
  if (open == std::string_view::npos) return {};
  const std::string_view rest = text.substr(open + 1);
  const auto close = rest.find(']');
  const auto dots = rest.find("..");
  if (close != std::string_view::npos && dots != std::string_view::npos && dots <= close) {
    return std::unexpected(refusal(slot, "unqualified_core_pin_bus_signals"));
  }
  return {};
}

// The identity texts of the sheet: only the alias form is refused. Sheets carry records
// without an identity text and duplicated texts, which the drawing does not rely on.
SourceRenderResult<void> check_core_identity(const Plain& c, Slot slot) {
  const auto& keys = c.d.index.keys;
  std::optional<std::string_view> text;
  if (slot < keys.size()) text = keys[slot];
  if (text && text->ends_with("_NEXTID_")) return std::unexpected(refusal(slot, "unqualified_native_core_identity_alias"));
  return {};
}

bool implementation_family(V v) {
  return v == V::ImplementationList || v == V::Implementation || v == V::MapDefinerList || v == V::MapDefiner ||
         v == V::ImplParams;
}

SourceRenderResult<void> check_hidden_pin_names(const Plain& c, Slot slot, const sch::Pin& pin, bool hidden) {
  if (!pin.is_hidden.value) return check_bus_signal_name(slot, pin.name.value.view());
  const auto& nets = c.d.pin_net_text;
  if (slot >= nets.size() || !nets[slot]) return std::unexpected(refusal(slot, "unqualified_native_hidden_net_name_context"));
  if (!hidden) return check_bus_signal_name(slot, pin.name.value.view());
  if (!nets[slot]->empty()) return std::unexpected(refusal(slot, "unqualified_native_hidden_pin_name"));
  return {};
}

SourceRenderResult<void> push_end(Topology& t, ContactBudget& budget, PartEndpoint end) {
  return t.ends.push(end, budget);
}

SourceRenderResult<void> collect_ends(const Plain& c, Topology& t, ContactBudget& budget) {
  const SourceDocument& d = c.d;
  for (Slot s = 0; s < d.slot_count(); ++s) {
    if (!c.in_scope(s)) continue;
    const V kind = c.geometry.facts(s).kind;
    const bool top = c.owned_by_root(s);
    if (top && d.role_of(s) == source_document::SourceItemRole::Ordinary && kind != V::Parameter &&
        !implementation_family(kind)) {
      if (auto ok = check_core_identity(c, s); !ok) return ok;
    }
    if (!top || !(kind == V::PowerPort || kind == V::Component || kind == V::Port)) continue;
    const sch::SchRecord& r = *c.record(s);
    const std::uint64_t first = t.ends.size();
    if (const auto* power = r.get_if<V::PowerPort>()) {
      if (auto ok = check_bus_signal_name(s, power->text.value.view()); !ok) return ok;
      const ContactPoint p = c.geometry.at(s);
      if (auto ok = push_end(t, budget, {1, 0, s, {}, s, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), false}); !ok) return ok;
    } else if (const auto* component = r.get_if<V::Component>()) {
      for (Slot child : d.index.children_of(s)) {
        if (!c.in_scope(child) || !c.is(child, V::Pin)) continue;
        const sch::SchRecord& pr = *c.record(child);
        const auto* pin = pr.get_if<V::Pin>();
        if (!pin_in_shown_part(*component, pr)) continue;
        const bool hidden = pin->is_hidden.value && !component->show_hidden_pins.value;
        if (auto ok = check_hidden_pin_names(c, child, *pin, hidden); !ok) return ok;
        if (auto ok = check_core_identity(c, child); !ok) return ok;
        const ContactPoint p = c.geometry.at(child);
        if (auto ok = push_end(t, budget, {0, 0, child, {}, s, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), hidden}); !ok) return ok;
      }
    } else if (const auto* port = r.get_if<V::Port>()) {
      if (auto ok = check_port_contact_support(s, r); !ok) return ok;
      if (auto ok = check_bus_signal_name(s, port->name.value.view()); !ok) return ok;
      for (std::uint8_t e = 0; e < 2; ++e) {
        const ContactPoint p = c.geometry.at(s, e);
        if (auto ok = push_end(t, budget, {2, e, s, {}, s, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), false}); !ok) return ok;
      }
    } else {
      continue;
    }
    if (auto ok = t.ranges.push({s, first, t.ends.size()}, budget); !ok) return ok;
  }
  return {};
}

// The one wire a net label or parameter set on a part end touches, with one vertex at the end.
// Real sheets also put directives and No-ERC markers where a power port or a second pin meets a
// pin and a wire; the directive names that wire's net whatever the ends there are.
std::optional<ContactOwner> label_wire_contact(const Plain& c, Slot label, const PartEndpoint& end,
                                               const LabelSections& sections) {
  if (!(c.is(label, V::NetLabel) || c.is(label, V::ParameterSet) || c.is(label, V::NoErc)) || end.hidden) {
    return std::nullopt;
  }
  const LabelSection* section = find_label_section(sections, label);
  if (section == nullptr || section->contacts.empty()) return std::nullopt;
  // Several wires ending at the end are one net there too.
  for (const ContactOwner& owner : section->contacts) {
    if (owner.kind != ContactOwner::kWire || c.vertices_equal(owner.slot, ContactPoint{end.x, end.y}) != 1) {
      return std::nullopt;
    }
  }
  return section->contacts[0];
}

SourceRenderResult<bool> point_touches_connection(const Plain& c, ContactPoint p) {
  bool touched = false;
  auto scan = c.segments_through(p, [&](std::uint64_t, bool) -> SourceRenderResult<bool> {
    touched = true;
    return false;
  });
  if (!scan) return platform::forward_error(scan);
  return touched || c.single_vertex_wires.contains(p);
}

bool visible_pin_end(const Plain& c, const PartEndpoint& e) {
  return e.kind == 0 && !e.hidden && !c.geometry.facts(e.slot).has(SlotFacts::kHiddenPin);
}

// A net label standing on a visible pin's end that nothing else reaches names that pin's net:
// the pin keeps no wire and the label no contact.
bool bare_pin_label(const Plain& c, Slot label, const EndSite& site, const PartEndpoint& first) {
  return c.counting_label(label) && !site.shared && visible_pin_end(c, first);
}

// An object whose arrangement the rules do not prove: the page records it and goes on where it
// draws approximately, and is refused otherwise.
SourceRenderResult<void> record_unproven(const Plain& c, Slot slot) {
  if (c.approximations == nullptr) return std::unexpected(refusal(slot));
  if (!c.approximations->record(slot, kTopology)) return std::unexpected(contact_budget_error());
  return {};
}

constexpr std::uint32_t kNoRow = 0xffffffffu;

// The sites by their rows' numbers in point order, the rows to resolve in creation order, and
// per site the row of the wire vertices at its point (kNoRow for none).
struct EndSites {
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> vertex_row;
  SortedPointRows<EndSite> sites;
  HashCharge charge{40};
};

// End sites in creation order. Each visible end's place among the ends at its point, then the
// ends taken in order as they came: a first end opens a site, a second shares it, a third is
// refused. The wire vertices at each site are matched once by walking both tables in point order.
SourceRenderResult<void> collect_end_sites(const Plain& c, const std::vector<PartEndpoint>& ends,
                                           ContactBudget& budget, EndSites& out) {
  std::vector<EndSite> rows;
  std::vector<std::uint8_t> place;
  std::vector<std::uint32_t> row_of_end;
  if (!platform::try_reserve(rows, ends.size()) || !platform::try_reserve(place, ends.size()) ||
      !platform::try_reserve(row_of_end, ends.size())) {
    return std::unexpected(contact_budget_error());
  }
  place.assign(ends.size(), 0);
  row_of_end.assign(ends.size(), kNoRow);
  for (std::uint64_t i = 0; i < ends.size(); ++i) {
    if (!ends[i].hidden) rows.push_back({ContactPoint{ends[i].x, ends[i].y}, false, i, 0});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const EndSite& a, const EndSite& b) { return a.point < b.point; });
  std::uint64_t kept = 0;
  for (std::uint64_t k = 0; k < rows.size(); ++k) {
    if (kept > 0 && rows[kept - 1].point == rows[k].point) {
      EndSite& site = rows[kept - 1];
      place[rows[k].first] = site.shared ? 2 : 1;
      row_of_end[rows[k].first] = static_cast<std::uint32_t>(kept - 1);
      if (!site.shared) {
        site.shared = true;
        site.second = rows[k].first;
      }
      continue;
    }
    row_of_end[rows[k].first] = static_cast<std::uint32_t>(kept);
    rows[kept++] = rows[k];
  }
  rows.resize(kept);
  for (std::uint64_t i = 0; i < ends.size(); ++i) {
    if (ends[i].hidden) continue;
    if (place[i] == 2) {
      if (auto ok = record_unproven(c, ends[i].owner_slot); !ok) return platform::forward_error(ok);
      rows[row_of_end[i]].unproven = true;
      continue;
    }
    if (place[i] == 1) continue;
    if (auto ok = out.charge.reserve_one(budget); !ok) return platform::forward_error(ok);
    out.charge.inserted();
    if (!platform::try_emplace_back(out.order, row_of_end[i])) return std::unexpected(contact_budget_error());
  }
  if (!platform::try_reserve(out.vertex_row, rows.size())) return std::unexpected(contact_budget_error());
  const auto vertex_rows = c.vertex_sites.rows();
  std::uint64_t v = 0;
  for (const EndSite& row : rows) {
    while (v < vertex_rows.size() && vertex_rows[v].point < row.point) ++v;
    out.vertex_row.push_back(v < vertex_rows.size() && vertex_rows[v].point == row.point
                                 ? static_cast<std::uint32_t>(v)
                                 : kNoRow);
  }
  // Already in point order, so the rows keep their numbers.
  out.sites.assign(std::move(rows));
  return {};
}

// Labels on ends, first pass: a directive on a site is proven only where a wire it names meets
// the end, or where it stands alone on a pin.
SourceRenderResult<void> mark_directive_sites(const Plain& c, const LabelSections& sections,
                                              const std::vector<PartEndpoint>& ends, SortedPointRows<EndSite>& sites) {
  const std::uint64_t n = c.d.slot_count();
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || !c.directive(s)) continue;
    auto it = sites.find(c.geometry.at(s));
    if (it == nullptr || it->unproven) continue;
    const PartEndpoint& first = ends[it->first];
    if (label_wire_contact(c, s, first, sections)) continue;
    auto touched = point_touches_connection(c, it->point);
    if (!touched) return platform::forward_error(touched);
    if (!*touched && !it->shared && c.active_no_erc(s) && first.kind == 0) continue;
    if (!*touched && bare_pin_label(c, s, *it, first)) continue;
    if (auto ok = record_unproven(c, s); !ok) return platform::forward_error(ok);
    sites.rows()[sites.place(it)].unproven = true;
  }
  return {};
}

// The ends attached to each wire: rows in the order attached, and per wire slot how many so far.
struct WireAttachments {
  std::vector<std::pair<Slot, WireAttachment>> rows;
  std::vector<std::uint32_t> attached_to;
  HashCharge charge{32};
  std::uint64_t bytes = 0;
};

// Two ends at one point joined directly, by a single-point path both claim.
SourceRenderResult<void> join_ends(Topology& t, PartEndpoint& a, PartEndpoint& b, ContactPoint p,
                                   ContactBudget& budget) {
  const ContactOwner owner = ContactOwner::pair(a.identity(), b.identity());
  auto path = ContactPath::make_single_point(owner, p.x, p.y, budget);
  if (!path) return platform::forward_error(path);
  for (PartEndpoint* e : {&a, &b}) {
    auto claimed = path->claim_at_point(p.x, p.y, e->identity(), budget);
    if (!claimed) return platform::forward_error(claimed);
    e->physical_owner = owner;
  }
  return t.junction_paths.push(std::move(*path), budget);
}

// Resolution of one end site: the wires through it give a shared wire end, a join of its two
// ends, an attachment of its end to one wire, or nothing; what the rules do not prove leaves the
// site unproven. `connections` is scratch reused from site to site.
SourceRenderResult<void> resolve_end_site(const Plain& c, Topology& t, EndSites& end_sites, std::uint32_t row,
                                          std::vector<Slot>& connections, WireAttachments& attachments,
                                          ContactBudget& budget) {
  auto& ends = t.ends.items;
  auto& sites = end_sites.sites;
  const EndSite site = sites.rows()[row];
  if (site.unproven) return {};
  const ContactPoint p = site.point;
  const VertexSiteRow* vertex_site =
      end_sites.vertex_row[row] == kNoRow ? nullptr : &c.vertex_sites.rows()[end_sites.vertex_row[row]];
  PartEndpoint& first = ends[site.first];
  // The labels and markers on an unproven site are passed over with it.
  const auto unproven_site = [&]() -> SourceRenderResult<void> {
    sites.rows()[row].unproven = true;
    return record_unproven(c, first.owner_slot);
  };
  connections.clear();
  std::optional<Slot> inside_wire;
  bool inside_taken = false;
  std::optional<SourceRenderError> refused;
  auto scan = c.segments_through(p, [&](std::uint64_t k, bool inside) -> SourceRenderResult<bool> {
    const SegmentIdentity& seg = c.segments.items[k];
    if (inside) {
      const auto [a, b] = c.segment_ends(seg);
      // A pin end inside any piece of a wire is a T-contact; real sheets place pins inside
      // later pieces as well as the first.
      const bool window = a != b;
      if (!(visible_pin_end(c, first) && !site.shared && window && !inside_taken && vertex_site == nullptr &&
            c.wire(seg.slot))) {
        refused = refusal(first.owner_slot);
        return false;
      }
      inside_taken = true;
      inside_wire = seg.slot;
    }
    if (std::find(connections.begin(), connections.end(), seg.slot) == connections.end()) {
      connections.push_back(seg.slot);
    }
    return true;
  });
  if (!scan) return platform::forward_error(scan);
  if (refused) return unproven_site();

  const auto joinable = [&](const PartEndpoint& e) { return visible_pin_end(c, e) || e.kind == 1; };
  if (connections.size() >= 2) {
    // Two or more wires end at one end: one shared wire end listing every (wire, vertex). A
    // second end there (a power port on the pin) is joined to it directly as well.
    bool proven = !inside_wire && joinable(first) && (!site.shared || joinable(ends[site.second])) &&
                  !c.single_vertex_wires.contains(p);
    std::sort(connections.begin(), connections.end());
    SharedWireEnd shared{first.identity(), {}};
    for (Slot w : connections) {
      std::uint64_t vertex = 0;
      if (!proven) break;
      proven = c.wire(w) && c.geometry.count(w) >= 2 && c.vertices_equal(w, p, &vertex) == 1;
      if (proven) shared.wires.emplace_back(w, vertex);
    }
    if (!proven) return unproven_site();
    if (auto ok = t.shared_wire_ends.push(std::move(shared), budget); !ok) return platform::forward_error(ok);
    if (site.shared) return join_ends(t, first, ends[site.second], p, budget);
    return {};
  }

  std::optional<Slot> c1;
  if (!connections.empty()) c1 = connections[0];
  if (const VertexSiteRow* vs = vertex_site) {
    if (!vs->unique || (c1 && *c1 != vs->wire_slot)) return unproven_site();
    c1 = vs->wire_slot;
  }
  if (site.shared && (first.kind == 2 || ends[site.second].kind == 2)) return unproven_site();
  if (site.shared) {
    PartEndpoint& second = ends[site.second];
    if (c1) {
      // A power port placed on a pin that a wire also reaches joins the pin as a second pin
      // would: real sheets do so.
      const bool pins = joinable(first) && joinable(second);
      if (!pins || !c.wire(*c1) || c.geometry.count(*c1) < 2 || c.vertices_equal(*c1, p) != 1) {
        return unproven_site();
      }
    }
    return join_ends(t, first, second, p, budget);
  }
  if (!c1) return {};
  WireAttachment attachment{false, 0, site.first};
  if (inside_wire) {
    if (*inside_wire != *c1) return unproven_site();
    attachment.inside_segment = true;
  } else {
    const VertexSiteRow* vs = vertex_site;
    if (vs == nullptr || !vs->unique || vs->wire_slot != *c1) return unproven_site();
    attachment.vertex = vs->vertex;
  }
  first.physical_owner = ContactOwner::of_slot(ContactOwner::kWire, *c1);
  auto& attached_to = attachments.attached_to;
  if (attached_to.empty() && !platform::try_allocating([&] { attached_to.assign(c.d.slot_count(), 0); })) {
    return std::unexpected(contact_budget_error());
  }
  const std::uint64_t before = attached_to[*c1];
  if (before == 0) {
    if (auto ok = attachments.charge.reserve_one(budget); !ok) return platform::forward_error(ok);
    attachments.charge.inserted();
  }
  auto grown = grow_list_capacity(before, before, 1, 24, budget);
  if (!grown) return platform::forward_error(grown);
  attachments.bytes += 24;
  if (!platform::try_emplace_back(attachments.rows, *c1, attachment)) return std::unexpected(contact_budget_error());
  ++attached_to[*c1];
  return {};
}

// Labels on ends, second pass: a counting label or parameter set on a resolved site must name
// the wire its end is attached to, or the end must be joined or shared there.
SourceRenderResult<void> check_labels_on_resolved_ends(const Plain& c, const Topology& t,
                                                       const LabelSections& sections,
                                                       const SortedPointRows<EndSite>& sites) {
  const auto& ends = t.ends.items;
  SharedEndSet shared_ends;
  if (auto ok = shared_ends.build(t.shared_wire_ends.items); !ok) return platform::forward_error(ok);
  auto in_shared = [&](const PartEndpoint& e) { return shared_ends.contains(e.identity()); };
  const std::uint64_t n = c.d.slot_count();
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s)) continue;
    if (!(c.counting_label(s) || c.is(s, V::ParameterSet))) continue;
    auto it = sites.find(c.geometry.at(s));
    if (it == nullptr || it->unproven) continue;
    const PartEndpoint& first = ends[it->first];
    const auto contact = label_wire_contact(c, s, first, sections);
    if (!contact && first.physical_owner.is_none() && bare_pin_label(c, s, *it, first)) {
      auto touched = point_touches_connection(c, it->point);
      if (!touched) return platform::forward_error(touched);
      if (!*touched) continue;
    }
    // Attached to that wire, or joined directly to another end that the wire also reaches.
    const bool joined = it->shared && first.physical_owner.is_pair();
    if (!contact || (!joined && !in_shared(first) &&
                     (first.physical_owner.is_none() || !(first.physical_owner == *contact)))) {
      if (auto ok = record_unproven(c, s); !ok) return platform::forward_error(ok);
    }
  }
  return {};
}

// Isolated No-ERC contacts: a marker alone on a visible pin's end owns that end by a single-point
// path of its own.
SourceRenderResult<void> connect_isolated_no_ercs(const Plain& c, Topology& t, LabelSections& sections,
                                                  const SortedPointRows<EndSite>& sites, ContactBudget& budget) {
  auto& ends = t.ends.items;
  const std::uint64_t n = c.d.slot_count();
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || !c.active_no_erc(s)) continue;
    auto it = sites.find(c.geometry.at(s));
    if (it == nullptr || it->unproven) continue;
    auto touched = point_touches_connection(c, it->point);
    if (!touched) return platform::forward_error(touched);
    PartEndpoint& first = ends[it->first];
    // A marker on an end that a wire reaches marks that wire's point (accepted above).
    if (*touched && label_wire_contact(c, s, first, sections)) continue;
    if (*touched || it->shared || !visible_pin_end(c, first)) {
      if (auto ok = record_unproven(c, s); !ok) return platform::forward_error(ok);
      continue;
    }
    auto section = std::lower_bound(sections.begin(), sections.end(), s,
                                    [](const LabelSection& l, Slot v) { return l.slot < v; });
    if (section == sections.end() || section->slot != s) {
      return std::unexpected(contact_invalid("native isolated NoErc contact owner is absent"));
    }
    if (!first.physical_owner.is_none() || !section->contacts.empty()) {
      if (auto ok = record_unproven(c, s); !ok) return platform::forward_error(ok);
      continue;
    }
    const ContactOwner owner = ContactOwner::isolated(first.identity());
    auto path = ContactPath::make_single_point(owner, it->point.x, it->point.y, budget);
    if (!path) return platform::forward_error(path);
    auto claimed = path->claim_at_point(it->point.x, it->point.y, first.identity(), budget);
    if (!claimed) return platform::forward_error(claimed);
    if (!*claimed) return std::unexpected(contact_invalid("native isolated NoErc NetEmpty pin did not connect"));
    first.physical_owner = owner;
    if (auto ok = budget.charge(64); !ok) return platform::forward_error(ok);
    section->contacts.push_back(owner);
    if (auto ok = t.junction_paths.push(std::move(*path), budget); !ok) return platform::forward_error(ok);
  }
  return {};
}

// Wire paths, each claiming its attached ends in the order attached.
SourceRenderResult<void> build_wire_paths(const Plain& c, Topology& t,
                                          std::vector<std::pair<Slot, WireAttachment>>& attachments,
                                          ContactBudget& budget) {
  const auto& ends = t.ends.items;
  std::stable_sort(attachments.begin(), attachments.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto next_attachment = attachments.begin();
  const std::uint64_t n = c.d.slot_count();
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || !c.wire(s) || c.geometry.count(s) == 0) continue;
    auto path = ContactPath::from_points(ContactOwner::of_slot(ContactOwner::kWire, s), c.geometry.of(s), budget);
    if (!path) return platform::forward_error(path);
    while (next_attachment != attachments.end() && next_attachment->first < s) ++next_attachment;
    auto last_attachment = next_attachment;
    while (last_attachment != attachments.end() && last_attachment->first == s) ++last_attachment;
    const std::span<const std::pair<Slot, WireAttachment>> attached(next_attachment, last_attachment);
    if (!attached.empty()) {
      for (const auto& [wire, a] : attached) {
        if (a.inside_segment) continue;
        const PartEndpoint& e = ends[a.endpoint];
        if (auto ok = path->claim_regular_junction(a.vertex, e.x, e.y, e.identity()); !ok) return platform::forward_error(ok);
      }
      for (const auto& [wire, a] : attached) {
        if (!a.inside_segment) continue;
        const PartEndpoint& e = ends[a.endpoint];
        auto claimed = path->claim_at_point(e.x, e.y, e.identity(), budget);
        if (!claimed) return platform::forward_error(claimed);
        if (!*claimed) return std::unexpected(contact_invalid("proved first-window source pin did not connect"));
      }
    }
    auto pieces = path->segments(budget);
    if (!pieces) return platform::forward_error(pieces);
    if (auto ok = t.wire_segments.push(WireSegments{s, std::move(pieces->items)}, budget); !ok) {
      return platform::forward_error(ok);
    }
    if (auto ok = budget.credit(path->vertices.capacity * 128); !ok) return platform::forward_error(ok);
  }
  return {};
}

SourceRenderResult<std::optional<PartContactTopology>> build_part_contact_topology(const Plain& c,
                                                                                   LabelSections& sections,
                                                                                   ContactBudget& budget) {
  const SourceDocument& d = c.d;
  const std::uint64_t n = d.slot_count();
  bool any_part = false;
  for (Slot s = 0; s < n && !any_part; ++s) {
    any_part = c.in_scope(s) && (c.is(s, V::Component) || c.is(s, V::PowerPort) || c.is(s, V::Port));
  }
  if (!any_part) return std::optional<PartContactTopology>{};
  if (c.tolerance != 0) return std::unexpected(refusal(0));

  Topology t;
  if (auto ok = collect_ends(c, t, budget); !ok) return platform::forward_error(ok);
  EndSites end_sites;
  if (auto ok = collect_end_sites(c, t.ends.items, budget, end_sites); !ok) return platform::forward_error(ok);
  if (auto ok = mark_directive_sites(c, sections, t.ends.items, end_sites.sites); !ok) {
    return platform::forward_error(ok);
  }

  // Wire vertex sites, one per point, charged as they are counted.
  HashCharge vertex_charge(40);
  for (std::uint64_t k = 0; k < c.vertex_sites.rows().size(); ++k) {
    if (auto ok = vertex_charge.reserve_one(budget); !ok) return platform::forward_error(ok);
    vertex_charge.inserted();
  }

  // Resolution of each end site, in creation order.
  WireAttachments attachments;
  std::vector<Slot> connections;
  for (const std::uint32_t row : end_sites.order) {
    if (auto ok = resolve_end_site(c, t, end_sites, row, connections, attachments, budget); !ok) {
      return platform::forward_error(ok);
    }
  }

  if (auto ok = check_labels_on_resolved_ends(c, t, sections, end_sites.sites); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = connect_isolated_no_ercs(c, t, sections, end_sites.sites, budget); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = build_wire_paths(c, t, attachments.rows, budget); !ok) return platform::forward_error(ok);

  for (HashCharge* charge : {&vertex_charge, &end_sites.charge, &attachments.charge}) {
    if (auto ok = charge->release(budget); !ok) return platform::forward_error(ok);
  }
  if (auto ok = budget.credit(attachments.bytes); !ok) return platform::forward_error(ok);

  PartContactTopology out;
  out.endpoints = std::move(t.ends.items);
  out.ranges = std::move(t.ranges.items);
  out.wire_segments = std::move(t.wire_segments.items);
  out.junction_paths = std::move(t.junction_paths.items);
  out.shared_wire_ends = std::move(t.shared_wire_ends.items);
  return std::optional<PartContactTopology>(std::move(out));
}

SourceRenderResult<void> check_manual_junction_topology(const Plain& c, const PartContactTopology* topology) {
  const std::uint64_t n = c.d.slot_count();
  Slot first = n;
  for (Slot s = 0; s < n && first == n; ++s) {
    if (c.in_scope(s) && c.manual_junction(s)) first = s;
  }
  if (first == n) return {};
  constexpr std::string_view kReason = "unqualified_manual_junction_contact_topology";
  if (c.tolerance != 0 || topology == nullptr) return std::unexpected(refusal(first, kReason));
  std::vector<PointRow> taken_points;
  for (const auto& e : topology->endpoints) {
    if (!e.hidden && !platform::try_emplace_back(taken_points, PointRow{{e.x, e.y}})) {
      return std::unexpected(contact_budget_error());
    }
  }
  for (Slot s = 0; s < n; ++s) {
    if (c.in_scope(s) && c.directive(s) &&
        !platform::try_emplace_back(taken_points, PointRow{c.geometry.at(s)})) {
      return std::unexpected(contact_budget_error());
    }
  }
  SortedPoints taken;
  taken.assign(std::move(taken_points));
  for (Slot s = first; s < n; ++s) {
    if (!c.in_scope(s) || !c.manual_junction(s)) continue;
    const ContactPoint p = c.geometry.at(s);
    if (taken.contains(p)) return std::unexpected(refusal(s, kReason));
    bool inside = false;
    auto scan = c.segments_through(p, [&](std::uint64_t, bool strictly) -> SourceRenderResult<bool> {
      inside = strictly;
      return !strictly;
    });
    if (!scan) return scan;
    if (inside) return std::unexpected(refusal(s, kReason));
  }
  return {};
}

// Whether anything but the ends of the given wires' pieces passes through the point.
SourceRenderResult<bool> wire_join_surface_scan(const Plain& c, ContactPoint p, const std::vector<Slot>& wires) {
  bool other = false;
  auto scan = c.segments_through(p, [&](std::uint64_t k, bool inside) -> SourceRenderResult<bool> {
    const Slot s = c.segments.items[k].slot;
    if (std::find(wires.begin(), wires.end(), s) == wires.end() || inside) {
      other = true;
      return false;
    }
    return true;
  });
  if (!scan) return platform::forward_error(scan);
  return other;
}

// A parameter set, or a net label, where two or more wires end and nothing else passes. Part
// ends there are the ends those wires join.
SourceRenderResult<bool> parameter_set_wire_join(const Plain& c, Slot slot, const std::vector<ContactOwner>& contacts) {
  if (!(c.is(slot, V::ParameterSet) || c.counting_label(slot)) || contacts.size() < 2) return false;
  std::vector<Slot> wires;
  for (const auto& w : contacts) {
    if (w.kind != ContactOwner::kWire || std::find(wires.begin(), wires.end(), w.slot) != wires.end()) return false;
    wires.push_back(w.slot);
  }
  const ContactPoint p = c.geometry.at(slot);
  for (Slot w : wires) {
    if (!c.in_scope(w) || !c.wire(w) || c.geometry.count(w) <= 1 || c.vertices_equal(w, p) != 1) return false;
  }
  auto other = wire_join_surface_scan(c, p, wires);
  if (!other) return other;
  if (*other) return false;
  return !c.single_vertex_wires.contains(p);
}

SourceRenderResult<void> check_part_link_sections(const Plain& c, const LabelSections& sections) {
  for (const auto& section : sections) {
    if (section.contacts.size() <= 1) continue;
    auto join = parameter_set_wire_join(c, section.slot, section.contacts);
    if (!join) return platform::forward_error(join);
    if (!*join) return std::unexpected(refusal(section.slot, "unqualified_part_core_owner_association_order"));
  }
  // Each wire-vertex point once. The walk goes in point order; what it refuses is what a walk in
  // slot order would meet first: the failure whose point's first vertex comes first.
  std::optional<std::pair<std::pair<Slot, std::uint64_t>, SourceRenderError>> first_failure;
  for (const VertexSiteRow& site : c.vertex_sites.rows()) {
    const std::pair<Slot, std::uint64_t> met{site.wire_slot, site.vertex};
    if (first_failure && first_failure->first < met) continue;
    std::map<Slot, std::pair<std::uint64_t, std::uint64_t>> chosen;
    std::optional<Slot> refused;
    auto scan = c.segments_through(site.point, [&](std::uint64_t k, bool inside) -> SourceRenderResult<bool> {
      if (!inside) return true;
      const SegmentIdentity& seg = c.segments.items[k];
      auto [it, fresh] = chosen.try_emplace(seg.slot, seg.from, seg.to);
      if (!fresh && it->second != std::make_pair(seg.from, seg.to)) {
        refused = seg.slot;
        return false;
      }
      return true;
    });
    if (!scan) {
      first_failure.emplace(met, scan.error());
    } else if (refused) {
      first_failure.emplace(met, refusal(*refused, "unqualified_part_link_section_first_choice"));
    }
  }
  if (first_failure) return std::unexpected(first_failure->second);
  return {};
}

SourceRenderResult<void> register_source_pin_windows(Plain& c, const PartContactTopology& topology) {
  SharedEndSet shared_ends;
  if (auto ok = shared_ends.build(topology.shared_wire_ends); !ok) return ok;
  for (const auto& e : topology.endpoints) {
    if (shared_ends.contains(e.identity())) continue;
    if (e.kind != 0 || e.hidden || e.physical_owner.kind != ContactOwner::kWire) continue;
    const Slot w = e.physical_owner.slot;
    const auto& wires = topology.wire_segments;
    auto it = std::lower_bound(wires.begin(), wires.end(), w, [](const WireSegments& x, Slot v) { return x.wire_slot < v; });
    if (it == wires.end() || it->wire_slot != w) return std::unexpected(contact_invalid("source pin wire segments are absent"));
    if (it->segments.empty()) continue;
    // The piece the end lies inside (the first such), if any.
    const ContactSegment* piece = nullptr;
    for (const ContactSegment& s : it->segments) {
      if ((e.x == s.from_x && e.y == s.from_y) || (e.x == s.to_x && e.y == s.to_y)) break;
      auto on = native_point_on_segment(e.x, e.y, s.from_x, s.from_y, s.to_x, s.to_y, 0);
      if (!on) return platform::forward_error(on);
      if (*on) {
        piece = &s;
        break;
      }
    }
    if (piece == nullptr) continue;
    const ContactSegment& s = *piece;
    if (!c.wire(w)) return std::unexpected(contact_invalid("source pin physical wire differs"));
    const SegmentIdentity key{s.from_sequence, s.to_sequence, w};
    if (auto ok = c.index_at({e.x, e.y}, key, 1, c.wire_width(w)); !ok) return ok;
    if (auto ok = c.index_at({e.x, e.y}, key, 0, c.wire_width(w)); !ok) return ok;
  }
  return {};
}

SourceRenderResult<void> register_vertex_crossings(Plain& c, Slot w) {
  const auto vs = c.geometry.of(w);
  mark_first_occurrences(vs, c.first_vertex, c.vertex_scratch);
  for (std::uint64_t v = 0; v < vs.size(); ++v) {
    if (c.first_vertex[v] == 0) continue;
    const ContactPoint p = vs[v];
    std::set<Slot> wires_here;
    std::vector<std::uint64_t> found;
    std::optional<SourceRenderError> failure;
    c.segments_near(p, c.tolerance, [&](std::uint64_t k) {
      const SegmentIdentity& seg = c.segments.items[k];
      const auto [a, b] = c.segment_ends(seg);
      auto inside = native_point_inside_segment(p, a, b, c.tolerance);
      if (!inside) {
        failure = inside.error();
        return false;
      }
      if (*inside && wires_here.insert(seg.slot).second) found.push_back(k);
      return true;
    });
    if (failure) return std::unexpected(*failure);
    for (std::uint64_t k : found) {
      const SegmentIdentity seg = c.segments.items[k];
      if (!c.wire(seg.slot)) return std::unexpected(contact_invalid("admitted connection vertex identity"));
      for (std::uint8_t mark : {std::uint8_t{1}, std::uint8_t{0}}) {
        if (auto ok = c.index.insert_at_site(c.site_of(w, v), p.x, p.y, seg, mark, c.wire_width(seg.slot), c.budget); !ok) {
          return ok;
        }
      }
    }
  }
  return {};
}

SourceRenderResult<void> register_segment_crossings(Plain& c, Slot w) {
  const auto vs = c.geometry.of(w);
  for (std::uint64_t i = 1; i < vs.size(); ++i) {
    const ContactPoint a = vs[i - 1], b = vs[i];
    const ContactBox box = [&] {
      const ContactBox ga = grown_point_box(a.x, a.y, c.tolerance), gb = grown_point_box(b.x, b.y, c.tolerance);
      return ContactBox{std::min(ga.min_x, gb.min_x), std::min(ga.min_y, gb.min_y), std::max(ga.max_x, gb.max_x),
                        std::max(ga.max_y, gb.max_y)};
    }();
    std::set<std::tuple<Slot, std::int64_t, std::int64_t>> recorded;
    // The wire vertices inside the piece, and their sites.
    std::vector<std::pair<ContactPoint, std::uint32_t>> hits;
    std::optional<SourceRenderError> failure;
    c.identity_surface->query(box, [&](std::uint64_t k) {
      const SurfaceIdentity& id = c.identities.items[k];
      const ContactPoint p = c.identity_point(id);
      auto inside = native_point_inside_segment(p, a, b, c.tolerance);
      if (!inside) {
        failure = inside.error();
        return false;
      }
      if (*inside && id.tag == 0 && recorded.emplace(id.slot, p.x, p.y).second) hits.emplace_back(p, c.site_of(id.slot, id.index));
      return true;
    });
    if (failure) return std::unexpected(*failure);
    const SegmentIdentity seg{i - 1, i, w};
    for (const auto& [p, site] : hits) {
      for (std::uint8_t mark : {std::uint8_t{1}, std::uint8_t{0}}) {
        if (auto ok = c.index.insert_at_site(site, p.x, p.y, seg, mark, c.wire_width(w), c.budget); !ok) return ok;
      }
    }
  }
  return {};
}

}  // namespace

SourceRenderResult<void> leave_out_unproven_objects(SourceDocument& d, PageApproximations& approximations) {
  for (Slot s = 1; s < d.slot_count(); ++s) {
    if (!d.index.is_root(s) || !record_in_scope(&d, s)) continue;
    const sch::SchRecord& r = *d.records[s];
    std::optional<SourceRenderError> refused;
    if (const auto* label = r.get_if<V::NetLabel>(); label != nullptr && names_bus_range(label->text.value.view())) {
      refused = refusal(s, kBusRangeLabel);
    } else if (r.variant() == V::Port) {
      if (auto ok = check_port_contact_support(s, r); !ok) refused = std::move(ok.error());
    }
    if (!refused) continue;
    // Only a refusal of the object's own contacts leaves it out; anything else stays the
    // analysis's to meet.
    const auto* own = std::get_if<SourceRenderError::UnsupportedAppearance>(&refused->kind);
    if (own == nullptr || own->slot != s) continue;
    if (!d.add_refusal_mark(s, SourceDocument::kOutOfContacts) || !approximations.record(s, own->reason)) {
      return std::unexpected(contact_budget_error());
    }
  }
  return {};
}

SourceRenderResult<SourceContacts> build_source_contacts(const SourceDocument& d, std::int32_t width,
                                                         std::int32_t height, PageApproximations* approximations) {
  if (auto ok = check_document_contact_context(d); !ok) return platform::forward_error(ok);
  const std::uint64_t n = d.slot_count();
  if (n == 0 || !d.is_kind(0, V::Sheet)) return std::unexpected(contact_invalid("contact root is not a sheet"));
  if (!d.index.owners.empty() && d.index.owners[0].present) return std::unexpected(contact_invalid("contact root has an owner"));

  const bool proximity = d.records[0]->get_if<V::Sheet>()->display_unit.value != 0;
  auto geometry = ContactGeometry::read(d, proximity, kTopology, approximations);
  if (!geometry) return platform::forward_error(geometry);
  Plain c{d, std::move(*geometry), {}};
  c.approximations = approximations;
  bool part_flag = false;
  for (Slot s = 0; s < n && !part_flag; ++s) {
    part_flag = c.in_scope(s) && (c.is(s, V::Component) || c.is(s, V::PowerPort) || c.is(s, V::Port));
  }
  if (auto ok = admit_families(c, part_flag); !ok) return platform::forward_error(ok);

  const std::uint64_t points = c.geometry.limited_points();
  if (points > kGeometryPointLimit) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"geometry_point_limit"}});
  }
  // Near points were pulled together when the sheet was read; from here on contacts are exact.
  c.tolerance = 0;

  if (auto ok = collect_identities(c, points); !ok) return platform::forward_error(ok);
  if (auto ok = build_segment_surface(c, width, height); !ok) return platform::forward_error(ok);

  auto sections = build_label_sections(c);
  if (!sections) return platform::forward_error(sections);
  auto topology = build_part_contact_topology(c, *sections, c.budget);
  if (!topology) return platform::forward_error(topology);
  if (auto ok = check_manual_junction_topology(c, *topology ? &**topology : nullptr); !ok) return platform::forward_error(ok);
  if (*topology) {
    auto& top = **topology;
    if (auto ok = check_part_link_sections(c, *sections); !ok) return platform::forward_error(ok);
    for (const ContactPath& path : top.junction_paths) {
      const ContactOwner& owner = path.owner;
      auto add_pin_identities = [&](const ContactIdentity& pin_end, std::uint64_t tag) -> SourceRenderResult<void> {
        if (!d.is_kind(pin_end.slot, V::Pin)) return std::unexpected(contact_invalid("native isolated NetEmpty SourcePin is absent"));
        const ContactPoint hotspot = c.geometry.at(pin_end.slot);
        for (const auto& v : path.vertices.items) {
          if (v.on_segment != 0 || ContactPoint{v.x, v.y} != hotspot) {
            return std::unexpected(contact_invalid("native isolated NetEmpty regular location differs"));
          }
        }
        for (const auto& v : path.vertices.items) {
          if (auto ok = c.identities.push({tag, v.sequence, pin_end.slot}, c.budget); !ok) return ok;
        }
        return {};
      };
      if (owner.kind == ContactOwner::kIsolated && owner.first.tag == 0) {
        if (auto ok = add_pin_identities(owner.first, 5); !ok) return platform::forward_error(ok);
      } else if (owner.is_pair() && owner.first.tag == 0 && owner.second.tag == 0) {
        auto end_of = [&](const ContactIdentity& id) -> const PartEndpoint* {
          for (const auto& e : top.endpoints) {
            if (e.kind == 0 && e.slot == id.slot) return &e;
          }
          return nullptr;
        };
        const PartEndpoint* a = end_of(owner.first);
        if (a == nullptr) return std::unexpected(contact_invalid("native pair anchor pin is absent"));
        const PartEndpoint* b = end_of(owner.second);
        if (b == nullptr) return std::unexpected(contact_invalid("native pair peer pin is absent"));
        if (a->x != b->x || a->y != b->y || a->physical_owner.is_none() || !(a->physical_owner == owner) ||
            !(b->physical_owner == owner)) {
          return std::unexpected(contact_invalid("native pair selected empty links differ"));
        }
        if (c.vertex_sites.contains(ContactPoint{a->x, a->y})) {
          if (auto ok = add_pin_identities(owner.first, 6); !ok) return platform::forward_error(ok);
        }
      }
    }
  }

  // Free net labels.
  const std::uint64_t before_free = c.identities.size();
  for (const auto& section : *sections) {
    if (c.counting_label(section.slot) && section.contacts.empty()) {
      if (auto ok = c.identities.push({4, 0, section.slot}, c.budget); !ok) return platform::forward_error(ok);
    }
  }

  // Identity surface.
  const std::uint64_t count = c.identities.size();
  if (auto ok = c.budget.charge(count * 32); !ok) return platform::forward_error(ok);
  core::reserve_bounded(c.identity_boxes, count);
  for (const auto& id : c.identities.items) {
    const ContactPoint p = c.identity_point(id);
    c.identity_boxes.push_back({p.x, p.y, p.x, p.y});
  }
  auto identity_surface = ContactSurface::create(width, height, &c.identity_boxes, c.budget);
  if (!identity_surface) return platform::forward_error(identity_surface);
  c.identity_surface = std::move(*identity_surface);
  for (std::uint64_t i = 0; i < before_free; ++i) {
    if (auto ok = c.identity_surface->insert(i, c.budget); !ok) return platform::forward_error(ok);
  }
  for (std::uint64_t i = before_free; i < count; ++i) {
    if (auto ok = c.identity_surface->insert(i, c.budget); !ok) return platform::forward_error(ok);
    const Slot label = c.identities.items[i].slot;
    if (!c.counting_label(label)) return std::unexpected(contact_invalid("free NetLabel model is absent"));
    if (auto ok = append_label_contact(*sections, label, label, c.budget); !ok) return platform::forward_error(ok);
    const ContactPoint p = c.identity_point(c.identities.items[i]);
    std::set<Slot> directives;
    c.identity_surface->query(grown_point_box(p.x, p.y, c.tolerance), [&](std::uint64_t k) {
      const SurfaceIdentity& id = c.identities.items[k];
      if (id.tag == 3) directives.insert(id.slot);
      return true;
    });
    for (Slot directive : directives) {
      if (auto ok = append_label_contact(*sections, directive, label, c.budget); !ok) return platform::forward_error(ok);
    }
  }

  c.identity_surface->build_query_grid();

  if (*topology) {
    for (const auto& section : *sections) {
      if (section.contacts.size() < 2) continue;
      auto join = parameter_set_wire_join(c, section.slot, section.contacts);
      if (!join) return platform::forward_error(join);
      if (!*join) return std::unexpected(refusal(section.slot, "unqualified_part_core_owner_association_order"));
    }
  }

  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || !c.wire(s)) continue;
    if (auto ok = register_vertex_crossings(c, s); !ok) return platform::forward_error(ok);
    if (auto ok = register_segment_crossings(c, s); !ok) return platform::forward_error(ok);
  }
  if (*topology) {
    if (auto ok = register_source_pin_windows(c, **topology); !ok) return platform::forward_error(ok);
  }

  HashCharge site_charge(40);
  auto sites = collapse_point_index(std::move(c.index), site_charge, c.budget);
  if (!sites) return platform::forward_error(sites);
  if (*topology) {
    // The visible ends counted in point order, walking the sites beside them. Every failure
    // here is the same budget refusal, so the order the ends are counted in changes nothing.
    std::vector<ContactPoint> end_points;
    for (const auto& e : (*topology)->endpoints) {
      if (!e.hidden && !platform::try_emplace_back(end_points, ContactPoint{e.x, e.y})) {
        return std::unexpected(contact_budget_error());
      }
    }
    std::sort(end_points.begin(), end_points.end());
    // The sites the ends open come in point order too: gathered apart, merged in once.
    JunctionMap::container opened;
    auto at = sites->begin();
    for (const ContactPoint& p : end_points) {
      while (at != sites->end() && at->first < p) ++at;
      JunctionSite* site = nullptr;
      if (at != sites->end() && at->first == p) {
        site = &at->second;
      } else if (!opened.empty() && opened.back().first == p) {
        site = &opened.back().second;
      } else {
        if (auto ok = site_charge.reserve_one(c.budget); !ok) return platform::forward_error(ok);
        if (!platform::try_emplace_back(opened, p, JunctionSite{0, 0, false})) return std::unexpected(contact_budget_error());
        site_charge.inserted();
        site = &opened.back().second;
      }
      if (site->count == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(contact_budget_error());
      ++site->count;
    }
    if (!sites->merge_sorted(opened)) return std::unexpected(contact_budget_error());
  }
  for (Slot s = 0; s < n; ++s) {
    if (!c.in_scope(s) || !c.manual_junction(s)) continue;
    if (auto it = sites->find(c.geometry.at(s)); it != sites->end()) it->second.manual = true;
  }

  if (auto ok = c.budget.charge(d.admitted.size() + d.template_member.size()); !ok) return platform::forward_error(ok);
  SourceContacts out;
  out.slot_contacts = std::move(*sections);
  out.topology = std::move(*topology);
  out.admission_copy = d.admitted;
  out.exclusion_copy = d.template_member;
  out.junction_sites = std::move(*sites);
  out.root_slot = 0;
  out.record_count = n;
  return out;
}

}  // namespace norvex::schematic::source_contacts
