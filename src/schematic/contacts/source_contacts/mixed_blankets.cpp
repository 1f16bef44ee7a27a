/*
 * Turns a blanket record into the plain geometry a painter uses, and later compares that geometry
 * with the document. The proof tests the record's type, owner, children and shape in that order
 * and fills an actor only when all have passed. The check builds a second actor from the record as
 * it now stands and demands that the two be equal. Both go through the same corner and fill
 * helpers, so an unchanged record gives the same values.
 */
#include "schematic/contacts/source_contacts/mixed_blankets.hpp"

#include <algorithm>
#include <array>

#include "sch/primitives/connectivity_records.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;

// Also the reason given for a collapsed blanket, whatever its outline.
constexpr std::string_view kShape = "unqualified_native_blanket_actor_shape";
constexpr std::string_view kOwner = "unqualified_native_blanket_actor_owner";

struct Corners {
  std::array<ContactPoint, 4> v;
  ContactPoint location;
};

// Reads vertices 0 to 3 without looking at the count, so callers must first have made sure that
// there are four.
Corners corners_of(const sch::BlanketRecord& blanket) {
  Corners c;
  for (std::size_t i = 0; i < 4; ++i) {
    const NativeIntPoint p = native_int_point(blanket.vertices[i]);
    c.v[i] = ContactPoint{p.x, p.y};
  }
  const NativeIntPoint at = native_int_point(blanket.graphical.location);
  c.location = ContactPoint{at.x, at.y};
  return c;
}

// Leaves the slot unset; both callers fill it in afterwards.
void fill_actor(BlanketActor& a, const Corners& c) {
  for (std::size_t i = 0; i < 4; ++i) {
    const ContactPoint& from = c.v[i];
    // The modulo closes the outline: edge 3 runs from vertex 3 back to vertex 0.
    const ContactPoint& to = c.v[(i + 1) % 4];
    a.edges[i] = BlanketEdge{from.x, from.y, to.x, to.y};
  }
  a.min_x = a.max_x = c.v[0].x;
  a.min_y = a.max_y = c.v[0].y;
  for (const ContactPoint& p : c.v) {
    a.min_x = std::min(a.min_x, p.x);
    a.max_x = std::max(a.max_x, p.x);
    a.min_y = std::min(a.min_y, p.y);
    a.max_y = std::max(a.max_y, p.y);
  }
  a.location_x = c.location.x;
  a.location_y = c.location.y;
}

// Children out of scope do not count, and a slot without children gives false.
bool any_child_in_scope(const SourceDocument& d, Slot slot) {
  const auto& children = d.index.children_of(slot);
  return std::any_of(children.begin(), children.end(), [&](Slot child) { return record_in_scope(&d, child); });
}

// Either winding and any starting corner will do. (0,0), (10,0), (10,5), (0,5) passes; with the
// middle two swapped the first edge is diagonal and the shape fails.
bool rectangle_shape(const Corners& c) {
  std::int64_t min_x = c.v[0].x, max_x = c.v[0].x, min_y = c.v[0].y, max_y = c.v[0].y;
  for (const ContactPoint& p : c.v) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  if (min_x == max_x || min_y == max_y) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const ContactPoint& a = c.v[i];
    const ContactPoint& b = c.v[(i + 1) % 4];
    // Equal answers mean that both coordinates change (a slanted edge) or neither does (an edge of
    // no length).
    if ((a.x != b.x) == (a.y != b.y)) return false;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const ContactPoint& p = c.v[i];
    if ((p.x != min_x && p.x != max_x) || (p.y != min_y && p.y != max_y)) return false;
  }
  // An outline that doubles back passes the tests above: (0,0), (10,0), (0,0), (0,5) has straight
  // edges between corners of its box, but vertices 0 and 2 coincide.
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = i + 1; j < 4; ++j) {
      if (c.v[i] == c.v[j]) return false;
    }
  }
  std::int64_t lo_x = c.v[0].x, hi_x = c.v[0].x, lo_y = c.v[0].y, hi_y = c.v[0].y;
  for (std::size_t i = 1; i < 3; ++i) {
    lo_x = std::min(lo_x, c.v[i].x);
    hi_x = std::max(hi_x, c.v[i].x);
    lo_y = std::min(lo_y, c.v[i].y);
    hi_y = std::max(hi_y, c.v[i].y);
  }
  const ContactPoint& last = c.v[3];
  return (last.x <= lo_x || last.x >= hi_x) && (last.y <= lo_y || last.y >= hi_y);
}

}  // namespace

// A slot that holds no blanket is an invalid source; a blanket that cannot be proved is a refusal
// naming the slot and the reason.
SourceRenderResult<BlanketActor> prove_blanket_actor(const SourceDocument& d, Slot root, Slot slot) {
  const sch::SchRecord* r = d.record(slot);
  const auto* blanket = r ? r->get_if<V::Blanket>() : nullptr;
  if (blanket == nullptr) return std::unexpected(contact_invalid("native Blanket actor source differs"));
  if (slot >= d.index.owners.size() || !d.index.owners[slot].is(root)) return std::unexpected(contact_refusal(slot, kOwner));
  if (any_child_in_scope(d, slot)) return std::unexpected(contact_refusal(slot, kOwner));
  if (blanket->collapsed.value || blanket->vertices.size() != 4) return std::unexpected(contact_refusal(slot, kShape));
  const Corners c = corners_of(*blanket);
  if (!rectangle_shape(c)) return std::unexpected(contact_refusal(slot, kShape));
  BlanketActor actor;
  fill_actor(actor, c);
  actor.slot = slot;
  return actor;
}

// The rectangle test is not repeated here, so the actors must come from prove_blanket_actor. The
// owner must be slot 0, whichever root the proof was given.
SourceRenderResult<void> check_blanket_actors(std::span<const BlanketActor> actors, const SourceDocument& d) {
  const auto differs = [] { return std::unexpected(contact_invalid("native Blanket actor differs")); };
  // A blanket need not carry an identity text: files hold blankets without one, and the proof
  // does not rest on it.
  for (const BlanketActor& actor : actors) {
    // Range and scope are tested before the record is dereferenced below.
    if (actor.slot >= d.slot_count() || !record_in_scope(&d, actor.slot)) {
      return std::unexpected(contact_invalid("native Blanket actor is detached"));
    }
    const auto* blanket = d.record(actor.slot)->get_if<V::Blanket>();
    if (blanket == nullptr) return std::unexpected(contact_invalid("native Blanket actor source differs"));
    if (actor.slot >= d.index.owners.size() || !d.index.owners[actor.slot].is(0) || blanket->collapsed.value ||
        blanket->vertices.size() != 4) {
      return differs();
    }
    BlanketActor expected;
    fill_actor(expected, corners_of(*blanket));
    expected.slot = actor.slot;
    if (!(expected == actor)) return differs();
    if (any_child_in_scope(d, actor.slot)) return differs();
  }
  return {};
}

}  // namespace norvex::schematic::source_contacts
