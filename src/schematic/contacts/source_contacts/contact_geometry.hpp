#pragma once

// The one accessor every point of a contact analysis is read through: per slot, the points the
// analysis sees of its record (a wire's or bus's vertices, a pin's hotspot, a port's two ends,
// every other contact record's Location), in contact units.
//
// On a sheet with the proximity setting, stored ends and vertices that were meant to meet miss
// each other by a few units. There the points are first pulled together: taken in slot order
// (then vertex or end order), each point takes the nearest earlier leader of another record
// within the tolerance on both axes or becomes a leader; then a point within the tolerance of
// the inside of another record's axis-parallel piece moves onto it, and one near but not on an
// oblique piece is refused. A wire's consecutive vertices that became equal count as one, and a
// wire that became one point takes no part. The analysis then runs exactly, at tolerance 0.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/connection.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_view/page_approximations.hpp"

namespace norvex::schematic::source_contacts {

inline constexpr std::uint32_t kProximityTolerance = 20000;

// What the passes of an analysis ask of each record again and again, read with its points so
// that a pass over the slots reads three bytes a slot rather than the record behind it.
struct SlotFacts {
  static constexpr std::uint8_t kInScope = 1;        // admitted and not a template member
  static constexpr std::uint8_t kHasOwner = 2;
  static constexpr std::uint8_t kRootOwned = 4;      // owned by the sheet
  static constexpr std::uint8_t kLocked = 8;         // a locked junction
  static constexpr std::uint8_t kLabelText = 16;     // a net label with text
  static constexpr std::uint8_t kActive = 32;        // an active No-ERC marker
  static constexpr std::uint8_t kHiddenPin = 64;     // a pin marked hidden
  sch::SchRecordVariant kind{};
  std::uint8_t flags = 0;
  std::uint8_t width = 0;  // a wire's or bus's line width, 0 when negative

  bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
};

class ContactGeometry {
 public:
  // The points as stored; on a sheet with the proximity setting, pulled together first (the
  // refusal reason names the analysis that asks). With `approximations`, an end near an oblique
  // piece it cannot be pulled onto stays where it is, its owner recorded with that reason.
  static SourceRenderResult<ContactGeometry> read(const source_document::SourceDocument& document, bool snap,
                                                  std::string_view oblique_reason,
                                                  PageApproximations* approximations = nullptr);

  std::span<const ContactPoint> of(source_document::Slot slot) const {
    if (slot + 1 >= offsets_.size()) return {};
    return std::span<const ContactPoint>(points_).subspan(offsets_[slot], offsets_[slot + 1] - offsets_[slot]);
  }
  std::uint64_t count(source_document::Slot slot) const { return of(slot).size(); }
  // Where a slot's points start among all points, and how many there are: per-point tables
  // beside the geometry are indexed so.
  std::uint64_t first(source_document::Slot slot) const { return slot < offsets_.size() ? offsets_[slot] : points_.size(); }
  std::uint64_t total() const { return points_.size(); }
  // The first point of a slot (its Location, a pin's hotspot, a port's end 0).
  ContactPoint at(source_document::Slot slot, std::uint64_t index = 0) const { return of(slot)[index]; }
  bool snapped() const { return snapped_; }
  // The facts of a slot (of the record as stored, before any points were pulled together);
  // past the last slot: no record, no flags.
  SlotFacts facts(source_document::Slot slot) const {
    return slot < facts_.size() ? facts_[slot] : SlotFacts{sch::SchRecordVariant{}, 0, 0};
  }
  bool in_scope(source_document::Slot slot) const { return facts(slot).has(SlotFacts::kInScope); }
  bool is(source_document::Slot slot, sch::SchRecordVariant kind) const {
    return slot < facts_.size() && facts_[slot].kind == kind;
  }
  // The vertices of in-scope wires as stored and two a locked, owned junction: what the
  // analysis's point limit counts.
  std::uint64_t limited_points() const { return limited_points_; }

 private:
  std::vector<SlotFacts> facts_;
  std::uint64_t limited_points_ = 0;
  std::vector<std::uint64_t> offsets_;
  std::vector<ContactPoint> points_;
  bool snapped_ = false;
};

// A net label's text without NUL characters at either end.
std::string_view trimmed_label_text(std::string_view text);
// The ends the part analysis places: whether the pin at a slot makes a visible end of its
// top-level component (current part, display mode, shown).
bool pin_makes_visible_end(const source_document::SourceDocument& document, source_document::Slot pin);

}  // namespace norvex::schematic::source_contacts
