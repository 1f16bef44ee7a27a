#pragma once

// The contact vocabulary: what touches a contact path (`ContactIdentity`), what a path or an end
// belongs to (`ContactOwner`), the entries of the analysis's identity and segment lists, and
// the one point-on-segment test every contact decision reduces to.

#include <compare>
#include <cstdint>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic::source_contacts {

// One electrical end. Tags: 0 pin end, 1 power port end, 2 port end, 3 sheet entry end,
// 4 harness entry end, 5 harness connector end, 6 bus entry end, 7 generated bus entry end;
// 8 marks an unclaimed vertex.
struct ContactIdentity {
  static constexpr std::uint8_t kUnclaimed = 8;
  std::uint8_t tag = kUnclaimed;
  std::uint8_t end = 0;  // tags 2, 6 and 7
  std::uint64_t slot = 0;
  // Tag 7 only: the bus's slot and the generated end's point.
  std::uint64_t second = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};
bool operator==(const ContactIdentity& a, const ContactIdentity& b);
// By tag, then slot; ties by end (tags 2, 6), or by second, x, y, end (tag 7).
std::strong_ordering operator<=>(const ContactIdentity& a, const ContactIdentity& b);

// What a contact path or an end belongs to. Kinds 0 to 7 a pair of directly joined ends (the
// first identity's tag, smaller first), 8 wire, 9 manual junction, 10 bus, 11 signal harness,
// 12 net label, 14 isolated contact, 15 none.
struct ContactOwner {
  static constexpr std::uint8_t kWire = 8;
  static constexpr std::uint8_t kManualJunction = 9;
  static constexpr std::uint8_t kBus = 10;
  static constexpr std::uint8_t kSignalHarness = 11;
  static constexpr std::uint8_t kNetLabel = 12;
  static constexpr std::uint8_t kIsolated = 14;
  static constexpr std::uint8_t kNone = 15;
  std::uint8_t kind = kNone;
  std::uint64_t slot = 0;   // kinds 8 to 12
  ContactIdentity first;    // pairs and kind 14
  ContactIdentity second;   // pairs

  static ContactOwner none() { return {}; }
  static ContactOwner of_slot(std::uint8_t kind, std::uint64_t slot) { return ContactOwner{kind, slot, {}, {}}; }
  static ContactOwner isolated(const ContactIdentity& identity) { return ContactOwner{kIsolated, 0, identity, {}}; }
  // The two ends, smaller first.
  static ContactOwner pair(const ContactIdentity& a, const ContactIdentity& b);
  bool is_none() const { return kind == kNone; }
  bool is_pair() const { return kind < 8; }
};
bool same_contact_owner(const ContactOwner& a, const ContactOwner& b);
inline bool operator==(const ContactOwner& a, const ContactOwner& b) { return same_contact_owner(a, b); }
// By kind, then by what `same_contact_owner` compares: equal exactly when that says same.
std::strong_ordering operator<=>(const ContactOwner& a, const ContactOwner& b);

// An entry of the identity list. Tags: 0 wire vertex, 1 manual junction (index 0 or 1), 2 net
// label with text, 3 active directive, 4 free net label, 5 isolated pin end, 6 pin end of a
// joined pair on a wire vertex (index the path vertex's sequence for 5 and 6).
struct SurfaceIdentity {
  std::uint64_t tag = 0;
  std::uint64_t index = 0;
  std::uint64_t slot = 0;
  friend bool operator==(const SurfaceIdentity&, const SurfaceIdentity&) = default;
};

// A straight piece of a wire between two vertex indexes, or a manual junction as (0, 1).
struct SegmentIdentity {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t slot = 0;
  friend bool operator==(const SegmentIdentity&, const SegmentIdentity&) = default;
  friend auto operator<=>(const SegmentIdentity&, const SegmentIdentity&) = default;
};

// The failures every contact step reports.
inline SourceRenderError contact_invalid(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidSource{reason}};
}
inline SourceRenderError contact_refusal(std::uint64_t slot, std::string_view reason) {
  return SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, reason}};
}

// A point of contact units, widened.
struct ContactPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const ContactPoint&, const ContactPoint&) = default;
  friend auto operator<=>(const ContactPoint&, const ContactPoint&) = default;
};

// Whether the point lies on the segment, exactly (tolerance 0) or within the tolerance;
// InvalidGeometry when a coordinate difference or the cross value leaves its range.
SourceRenderResult<bool> native_point_on_segment(std::int64_t px, std::int64_t py, std::int64_t x1, std::int64_t y1,
                                                 std::int64_t x2, std::int64_t y2, std::uint64_t tolerance);
// The same, away from both ends (not equal to them at tolerance 0, not within the tolerance of
// them otherwise).
SourceRenderResult<bool> native_point_inside_segment(ContactPoint p, ContactPoint a, ContactPoint b,
                                                     std::uint32_t tolerance);

}  // namespace norvex::schematic::source_contacts
