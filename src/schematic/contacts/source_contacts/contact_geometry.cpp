/*
 * Builds the contact points of each record slot, either as stored or pulled together within
 * kProximityTolerance. The points of all slots share one flat array, and an offsets array with one
 * entry more than there are slots gives each slot its range. With snapping on, three steps run in
 * a fixed order: points join nearby leaders, nearly axis-parallel pieces are squared, and points
 * move onto the inside of other records' pieces. A last pass drops repeated path vertices. The
 * facts about each record come from the stored data and do not change with snapping.
 */
#include "schematic/contacts/source_contacts/contact_geometry.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/contacts/source_contacts/surface.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;

ContactPoint widen(NativeIntPoint p) { return ContactPoint{p.x, p.y}; }
ContactPoint widen(const sch::SchPoint& p) { return widen(native_int_point(p)); }

// Null means the record is not a path, and callers use it as that test too; a path without
// vertices still gives a non-null, empty list.
const sch::VertexList* vertex_list(const sch::SchRecord& record) {
  if (const auto* wire = record.get_if<V::Wire>()) return &wire->vertices;
  if (const auto* bus = record.get_if<V::Bus>()) return &bus->vertices;
  if (const auto* harness = record.get_if<V::SignalHarness>()) return &harness->vertices;
  return nullptr;
}

bool top_level(const SourceDocument& d, Slot s) { return d.index.is_root(s); }

// Whether a point takes part in pulling points together.
bool joins(const SourceDocument& d, Slot s) {
  const sch::SchRecord* r = d.record(s);
  if (r == nullptr || !record_in_scope(&d, s)) return false;
  // Wires, buses, harnesses, bus entries and parameter sets join whenever they are in scope. The
  // other kinds need more: a junction must be locked and have an owner, a label must have text
  // left after trimming, and a NoErc must be active. A point that does not join neither moves nor
  // attracts others as a leader.
  switch (r->variant()) {
    case V::Wire: case V::Bus: case V::SignalHarness: case V::BusEntry: case V::ParameterSet: return true;
    case V::Pin: return pin_makes_visible_end(d, s);
    case V::Port: case V::PowerPort: return top_level(d, s);
    case V::Junction: return r->get_if<V::Junction>()->locked.value && s < d.index.owners.size() && d.index.owners[s].present;
    case V::NetLabel: return !trimmed_label_text(r->get_if<V::NetLabel>()->text.value.view()).empty();
    case V::NoErc: return r->get_if<V::NoErc>()->is_active.value;
    default: return false;
  }
}

struct Cell {
  std::int64_t x, y;
  bool operator==(const Cell&) const = default;
};
struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    return core::WordHash{}({static_cast<std::uint64_t>(c.x), static_cast<std::uint64_t>(c.y)});
  }
};

// Division rounded down, so that cells keep one width on both sides of zero: with size 100, -1 and
// -100 fall in cell -1, and -101 in cell -2. Plain integer division would put -99 to 99 all in
// cell 0.
std::int64_t cell_of(std::int64_t v, std::int64_t size) { return v >= 0 ? v / size : -((-v + size - 1) / size); }

}  // namespace

// Strips NUL characters from both ends only; spaces and inner NULs stay, so a label holding a
// single space still counts as having text. The result is a view into the caller's text.
std::string_view trimmed_label_text(std::string_view text) {
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// A pin counts only when its owner is a top-level component in scope and the pin belongs to the
// part that component shows. The owner lookup is bounds-checked first, and any missing link in the
// chain gives false.
bool pin_makes_visible_end(const SourceDocument& d, Slot pin_slot) {
  const sch::SchRecord* r = d.record(pin_slot);
  const auto* pin = r ? r->get_if<V::Pin>() : nullptr;
  if (pin == nullptr || !record_in_scope(&d, pin_slot) || pin_slot >= d.index.owners.size()) return false;
  const auto owner = d.index.owners[pin_slot];
  if (!owner.present || !top_level(d, owner.slot) || !record_in_scope(&d, owner.slot)) return false;
  const auto* component = d.record(owner.slot) ? d.record(owner.slot)->get_if<V::Component>() : nullptr;
  if (component == nullptr) return false;
  if (!pin_in_shown_part(*component, *r)) return false;
  // A hidden pin still makes an end when its component shows hidden pins.
  return !(pin->is_hidden.value && !component->show_hidden_pins.value);
}

namespace {

// Each slot's facts and contact points as stored, before any snapping.
struct StoredGeometry {
  // Slot s owns points offsets[s] up to, but not including, offsets[s + 1]; equal offsets mean
  // that it has none.
  std::vector<std::uint64_t> offsets;
  std::vector<ContactPoint> points;
  std::vector<SlotFacts> facts;
  // Vertices of wires in scope, plus two for each locked junction that is in scope and owned: a
  // wire of three vertices and one such junction give 5.
  std::uint64_t limited = 0;
};

// Walks the slots once in order, so that points come out sorted by slot. Points are stored for
// records out of scope as well; the scope flag in the facts and the joins test tell them apart
// later.
StoredGeometry read_stored_geometry(const SourceDocument& d) {
  const std::uint64_t n = d.slot_count();
  StoredGeometry g{std::vector<std::uint64_t>(n + 1, 0), {}, std::vector<SlotFacts>(n), 0};
  std::vector<ContactPoint>& points = g.points;
  for (Slot s = 0; s < n; ++s) {
    g.offsets[s] = points.size();
    const sch::SchRecord& r = *d.records[s];
    SlotFacts& f = g.facts[s];
    f.kind = r.variant();
    const bool scope = record_in_scope(&d, s);
    const bool owned = s < d.index.owners.size() && d.index.owners[s].present;
    f.flags = static_cast<std::uint8_t>((scope ? SlotFacts::kInScope : 0) | (owned ? SlotFacts::kHasOwner : 0) |
                                        (d.index.is_root(s) ? SlotFacts::kRootOwned : 0));
    if (const auto* wire = r.get_if<V::Wire>()) {
      // A negative width is raised to 0 before the cast, since -1 would turn into 255 in the
      // unsigned byte.
      f.width = static_cast<std::uint8_t>(std::max<std::int8_t>(wire->line_width, 0));
      if (scope) g.limited += wire->vertices.size();
    } else if (const auto* bus = r.get_if<V::Bus>()) {
      f.width = static_cast<std::uint8_t>(std::max<std::int8_t>(bus->line_width, 0));
    } else if (const auto* junction = r.get_if<V::Junction>()) {
      if (junction->locked.value) {
        f.flags |= SlotFacts::kLocked;
        if (scope && owned) g.limited += 2;
      }
    } else if (const auto* label = r.get_if<V::NetLabel>()) {
      if (!trimmed_label_text(label->text.value.view()).empty()) f.flags |= SlotFacts::kLabelText;
    } else if (const auto* marker = r.get_if<V::NoErc>()) {
      if (marker->is_active.value) f.flags |= SlotFacts::kActive;
    } else if (const auto* pin = r.get_if<V::Pin>()) {
      if (pin->is_hidden.value) f.flags |= SlotFacts::kHiddenPin;
    }
    // The order of points within a slot matters: path vertices stay in path order, so that
    // neighbours bound a piece, and ports and bus entries give their two ends in a fixed order.
    // Kinds not handled here add no points and get an empty range.
    if (const auto* vertices = vertex_list(r)) {
      for (const auto& v : *vertices) points.push_back(widen(v));
    } else if (const auto* pin = r.get_if<V::Pin>()) {
      points.push_back(widen(pin_hotspot(*pin)));
    } else if (const auto* port = r.get_if<V::Port>()) {
      const auto ends = port_end_points(*port);
      points.push_back(widen(ends.first));
      points.push_back(widen(ends.second));
    } else if (const auto* entry = r.get_if<V::BusEntry>()) {
      points.push_back(widen(entry->graphical.location));
      points.push_back(widen(entry->corner));
    } else {
      switch (r.variant()) {
        case V::PowerPort: points.push_back(widen(r.get_if<V::PowerPort>()->graphical.location)); break;
        case V::NetLabel: points.push_back(widen(r.get_if<V::NetLabel>()->graphical.location)); break;
        case V::ParameterSet: points.push_back(widen(r.get_if<V::ParameterSet>()->graphical.location)); break;
        case V::NoErc: points.push_back(widen(r.get_if<V::NoErc>()->graphical.location)); break;
        case V::Junction: points.push_back(widen(r.get_if<V::Junction>()->graphical.location)); break;
        default: break;
      }
    }
  }
  // The closing entry lets the last slot's range be read like the others.
  g.offsets[n] = points.size();
  return g;
}

// Leaders: each joining point takes the nearest earlier leader of another record within the
// tolerance on both axes.
void snap_to_leaders(std::vector<ContactPoint>& points, std::span<const std::uint8_t> joining,
                     std::span<const Slot> owner_of) {
  // One pass in point order, so earlier slots lead. Only points that found no leader become
  // leaders, and a leader never moves in this pass, which keeps joins from chaining. With a
  // tolerance of 100 and three records at x 0, 80 and 160, the second moves to 0, while the third
  // is 160 from that leader and becomes a leader itself.
  const std::int64_t t = kProximityTolerance;
  std::unordered_map<Cell, std::vector<std::uint64_t>, CellHash> leaders;
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    if (joining[i] == 0) continue;
    const ContactPoint p = points[i];
    const std::int64_t cx = cell_of(p.x, t), cy = cell_of(p.y, t);
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    // Cells are as wide as the tolerance, so a leader within reach on both axes lies in the
    // point's own cell or one of the eight around it.
    for (std::int64_t gx = cx - 1; gx <= cx + 1; ++gx) {
      for (std::int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
        auto it = leaders.find(Cell{gx, gy});
        if (it == leaders.end()) continue;
        for (std::uint64_t l : it->second) {
          // Points of one record do not pull each other, though two of them may still join the
          // same leader of another record.
          if (owner_of[l] == owner_of[i]) continue;
          const std::int64_t dx = points[l].x - p.x, dy = points[l].y - p.y;
          if (dx > t || dx < -t || dy > t || dy < -t) continue;
          const std::int64_t distance = dx * dx + dy * dy;
          // Ties go to the lower point index, so the result does not depend on the order in which
          // cells are searched.
          if (distance < best_distance || (distance == best_distance && l < best)) {
            best_distance = distance;
            best = l;
          }
        }
      }
    }
    if (best != std::numeric_limits<std::uint64_t>::max()) {
      points[i] = points[best];
    } else {
      leaders[Cell{cx, cy}].push_back(i);
    }
  }
}

// A piece that is axis-parallel within the tolerance is made exactly so: its later end, with
// every point pulled onto it, moves across to the earlier end's line, so that nothing joined
// there comes apart.
void square_near_axis_pieces(const SourceDocument& d, std::span<const std::uint64_t> offsets,
                             std::vector<ContactPoint>& points, std::span<const std::uint8_t> joining) {
  const std::int64_t t = kProximityTolerance;
  const std::uint64_t n = d.slot_count();
  // Points joined by the previous step now have identical coordinates, so the exact position
  // serves as the key of a joined group.
  std::map<ContactPoint, std::vector<std::uint64_t>> groups;
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    if (joining[i] != 0) groups[points[i]].push_back(i);
  }
  for (Slot s = 0; s < n; ++s) {
    if (vertex_list(*d.records[s]) == nullptr || !record_in_scope(&d, s)) continue;
    for (std::uint64_t i = offsets[s] + 1; i < offsets[s + 1]; ++i) {
      // The ends are read afresh for each piece, because an earlier piece may have moved them; a
      // shift thus carries on along the path.
      const ContactPoint a = points[i - 1], b = points[i];
      const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
      ContactPoint target = b;
      // One difference must be small and nonzero and the other larger than the tolerance. With a
      // tolerance of 20, a piece from (0, 0) to (5, 500) gets its end moved to (0, 500). A piece
      // short on both axes has no clear direction and is left alone.
      if (dx != 0 && dx >= -t && dx <= t && (dy > t || dy < -t)) target.x = a.x;
      else if (dy != 0 && dy >= -t && dy <= t && (dx > t || dx < -t)) target.y = a.y;
      else continue;
      // The group leaves its old key and is merged under the new one, which may already hold
      // points. Without this a later piece ending there would move only some of the joined points.
      auto group = groups.extract(b);
      std::vector<std::uint64_t> members = group.empty() ? std::vector<std::uint64_t>{i} : std::move(group.mapped());
      for (std::uint64_t m : members) points[m] = target;
      auto& merged = groups[target];
      merged.insert(merged.end(), members.begin(), members.end());
    }
  }
}

// Then each joining point onto the inside of another record's axis-parallel piece it lies on
// within the tolerance; one near an oblique piece it is not exactly on is refused, or recorded
// where the page draws approximately.
SourceRenderResult<void> snap_onto_pieces(const SourceDocument& d, std::span<const std::uint64_t> offsets,
                                          std::vector<ContactPoint>& points, std::span<const std::uint8_t> joining,
                                          std::span<const Slot> owner_of, std::string_view oblique_reason,
                                          PageApproximations* approximations) {
  const std::uint64_t n = d.slot_count();
  struct Piece {
    Slot slot;
    ContactPoint a, b;
  };
  // Pieces keep copies of their ends, so moving points further down does not shift the pieces that
  // later points are tested against. Entry k of boxes belongs to entry k of pieces.
  std::vector<Piece> pieces;
  std::vector<ContactBox> boxes;
  for (Slot s = 0; s < n; ++s) {
    if (vertex_list(*d.records[s]) == nullptr || !record_in_scope(&d, s)) continue;
    for (std::uint64_t i = offsets[s] + 1; i < offsets[s + 1]; ++i) {
      const ContactPoint a = points[i - 1], b = points[i];
      // A piece whose ends have fallen together has no inside to land on.
      if (a == b) continue;
      pieces.push_back(Piece{s, a, b});
      boxes.push_back(ContactBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
  }
  // Working memory of the reading, not charged to the analysis.
  ContactBudget scratch{0, std::numeric_limits<std::uint64_t>::max() / 2};
  // The surface is given the address of boxes, which is why they are all collected first. A sheet
  // size of zero or less is replaced by 1.
  auto surface = ContactSurface::create(d.sheet.width > 0 ? d.sheet.width : 1, d.sheet.height > 0 ? d.sheet.height : 1,
                                        &boxes, scratch);
  if (!surface) return platform::forward_error(surface);
  for (std::uint64_t i = 0; i < boxes.size(); ++i) {
    if (auto ok = surface->insert(i, scratch); !ok) return platform::forward_error(ok);
  }
  surface->build_query_grid();
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    if (joining[i] == 0) continue;
    const ContactPoint p = points[i];
    std::optional<SourceRenderError> failure;
    std::optional<ContactPoint> moved;
    bool unproven = false;
    // The callback returns true to pass over a piece and false once one has settled the outcome,
    // so the first deciding piece wins. Points near a piece's ends are not inside it and stay
    // where the leader step left them.
    surface->query(grown_point_box(p.x, p.y, kProximityTolerance), [&](std::uint64_t k) {
      const Piece& piece = pieces[k];
      if (piece.slot == owner_of[i]) return true;
      auto inside = native_point_inside_segment(p, piece.a, piece.b, kProximityTolerance);
      if (!inside) {
        failure = inside.error();
        return false;
      }
      if (!*inside) return true;
      // Exact equality is enough here because nearly parallel pieces were squared before. Only the
      // coordinate across the piece changes; the position along it is kept.
      if (piece.a.x == piece.b.x) {
        moved = ContactPoint{piece.a.x, p.y};
      } else if (piece.a.y == piece.b.y) {
        moved = ContactPoint{p.x, piece.a.y};
      } else {
        // On an oblique piece the point is not moved. If it lies exactly on the piece the search
        // goes on, since another piece may still claim it.
        auto exact = native_point_on_segment(p.x, p.y, piece.a.x, piece.a.y, piece.b.x, piece.b.y, 0);
        if (!exact) {
          failure = exact.error();
        } else if (!*exact) {
          // Without an approximations list the refusal ends the whole reading; with one, the point
          // keeps its place and the reason is recorded against its slot.
          if (approximations == nullptr) failure = contact_refusal(owner_of[i], oblique_reason);
          unproven = approximations != nullptr;
        } else {
          return true;
        }
      }
      return false;
    });
    if (failure) return std::unexpected(*failure);
    if (unproven) {
      if (!approximations->record(owner_of[i], oblique_reason)) return std::unexpected(contact_budget_error());
      continue;
    }
    if (moved) points[i] = *moved;
  }
  return {};
}

}  // namespace

SourceRenderResult<ContactGeometry> ContactGeometry::read(const SourceDocument& d, bool snap,
                                                          std::string_view oblique_reason,
                                                          PageApproximations* approximations) {
  const std::uint64_t n = d.slot_count();
  StoredGeometry stored = read_stored_geometry(d);
  std::vector<std::uint64_t>& offsets = stored.offsets;
  std::vector<ContactPoint>& points = stored.points;

  ContactGeometry out;
  out.facts_ = std::move(stored.facts);
  out.limited_points_ = stored.limited;
  // Without snapping the stored points are returned unchanged, including repeated vertices and
  // paths of a single point.
  if (!snap) {
    out.offsets_ = std::move(offsets);
    out.points_ = std::move(points);
    return out;
  }
  out.snapped_ = true;
  std::vector<Slot> owner_of;  // the slot of each point
  if (!platform::try_reserve(owner_of, points.size())) return std::unexpected(contact_budget_error());
  // Each resize fills only the newly added tail with s: offsets 0, 2, 2, 3 give owners 0, 0, 2,
  // and the slot without points adds nothing.
  for (Slot s = 0; s < n; ++s) owner_of.resize(offsets[s + 1], s);
  std::vector<std::uint8_t> joining(points.size(), 0);
  for (Slot s = 0; s < n; ++s) {
    if (!joins(d, s)) continue;
    for (std::uint64_t i = offsets[s]; i < offsets[s + 1]; ++i) joining[i] = 1;
  }

  // The order is needed: squaring finds joined points by equal coordinates, which this step
  // creates, and the last step moves points only onto pieces that are exactly axis-parallel.
  snap_to_leaders(points, joining, owner_of);
  square_near_axis_pieces(d, offsets, points, joining);
  if (auto ok = snap_onto_pieces(d, offsets, points, joining, owner_of, oblique_reason, approximations); !ok) {
    return platform::forward_error(ok);
  }

  // A wire's equal neighbours count as one; a wire that became one point takes no part.
  std::vector<ContactPoint> kept;
  if (!platform::try_reserve(kept, points.size())) return std::unexpected(contact_budget_error());
  out.offsets_.assign(n + 1, 0);
  for (Slot s = 0; s < n; ++s) {
    out.offsets_[s] = kept.size();
    const bool path = vertex_list(*d.records[s]) != nullptr;
    for (std::uint64_t i = offsets[s]; i < offsets[s + 1]; ++i) {
      // Only neighbours within the same slot are compared, and only on paths, so a port whose two
      // ends coincide keeps both. Vertices (0, 0), (0, 0), (5, 0) become two points.
      if (path && kept.size() > out.offsets_[s] && kept.back() == points[i]) continue;
      kept.push_back(points[i]);
    }
    // Removing the single point leaves the slot an empty range, while its entry in the facts
    // remains.
    if (path && kept.size() - out.offsets_[s] == 1) kept.pop_back();
  }
  out.offsets_[n] = kept.size();
  out.points_ = std::move(kept);
  return out;
}

}  // namespace norvex::schematic::source_contacts
