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
#include "schematic/source_contacts/connection.hpp"
#include "schematic/source_document/source_document.hpp"

namespace norvex::schematic::source_contacts {

inline constexpr std::uint32_t kProximityTolerance = 20000;

class ContactGeometry {
 public:
  // The points as stored; on a sheet with the proximity setting, pulled together first (the
  // refusal reason names the analysis that asks).
  static SourceRenderResult<ContactGeometry> read(const source_document::SourceDocument& document, bool snap,
                                                  std::string_view oblique_reason);

  std::span<const ContactPoint> of(source_document::Slot slot) const {
    if (slot + 1 >= offsets_.size()) return {};
    return std::span<const ContactPoint>(points_).subspan(offsets_[slot], offsets_[slot + 1] - offsets_[slot]);
  }
  std::uint64_t count(source_document::Slot slot) const { return of(slot).size(); }
  // The first point of a slot (its Location, a pin's hotspot, a port's end 0).
  ContactPoint at(source_document::Slot slot, std::uint64_t index = 0) const { return of(slot)[index]; }
  bool snapped() const { return snapped_; }

 private:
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
