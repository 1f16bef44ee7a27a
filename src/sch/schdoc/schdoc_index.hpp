#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

// Where every handle's record lies and which records each handle owns (children listed
// FileHeader first, then Additional, then ObjectDefinitions, each in record order). Held in
// flat arrays: a hash table of entry numbers over one entry per handle, and every child list
// as one range of a single list.
class AuthoringIndex {
 public:
  // The record of the handle; of two records with one handle, the later.
  std::optional<HandleLocation> location(const ObjectHandle& handle) const;
  // The records the handle owns; empty when it owns none. Only handles of the document own
  // records here: a record whose owner handle is in no warehouse is listed under no owner.
  std::span<const ObjectHandle> children(const ObjectHandle& owner) const;

 private:
  friend AuthoringIndex build_authoring_index(const SchDocument& document);

  struct Entry {
    ObjectHandle handle;
    HandleLocation location;
    std::uint32_t children_begin = 0;
    std::uint32_t children_end = 0;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // The entry of the handle, or kNone.
  std::uint32_t find(const ObjectHandle& handle) const;
  // The entry of the handle, made when there is none yet.
  std::uint32_t enter(const ObjectHandle& handle);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry number plus one; 0 marks a free slot
  std::vector<ObjectHandle> children_;
};

AuthoringIndex build_authoring_index(const SchDocument& document);

// A Component record with the pins of its current part and display mode, its parameters, its
// first designator and its current PCB footprint implementation (the first current PcbLib model
// of its implementation lists, list by list). The compile takes only the pins: it binds a
// component's other fields by its own rules, through the sets of records it admits.
struct ComponentView {
  ObjectHandle component_handle;
  const SchRecord* component = nullptr;
  std::vector<std::pair<ObjectHandle, const SchRecord*>> pins;
  std::vector<std::pair<ObjectHandle, const SchRecord*>> parameters;
  std::optional<std::pair<ObjectHandle, const SchRecord*>> designator;
  std::optional<std::pair<ObjectHandle, const SchRecord*>> current_footprint;
};

std::vector<ComponentView> component_views(const SchDocument& document);

// One pin of a component's current part and display mode, with its component.
struct ComponentPinPair {
  const SchRecord* pin = nullptr;
  ObjectHandle pin_handle;
  ObjectHandle component_handle;
  const SchRecord* component = nullptr;
};

// The pins of every component view, views in order and pins in order.
std::vector<ComponentPinPair> component_pin_pairs(const SchDocument& document);

// The finding of the components that show a part they do not have (a CurrentPartId outside 1 to
// PartCount - 1) while pins of theirs belong to other parts: the views above leave those pins
// out, and with them every net they would join. None when there are none.
std::optional<std::string> missing_part_finding(const SchDocument& document);

// The finding of the components that show one of their parts while pins of theirs belong to a
// part they do not have (an OwnerPartId other than 0 outside 1 to PartCount - 1): no part of
// the component shows those pins, and the views above leave them out with every net they would
// join. None when there are none.
std::optional<std::string> unowned_part_pin_finding(const SchDocument& document);

// The finding of the wires and buses whose paths hold a vertex coordinate that is not a number,
// which reads as 0: the path then runs where it was never drawn, away from the pins and labels
// it joined. None when every path reads as stored.
std::optional<std::string> unreadable_path_finding(const SchDocument& document);

// The finding of the wires and buses that store vertices past the count their path reads: the
// path ends at its count, away from the pins and labels the rest of it joined. None when every
// stored vertex is read.
std::optional<std::string> uncounted_path_finding(const SchDocument& document);

// The finding of the records whose coordinates or the sheet's unit are stored as a text that is
// not a number the readers take (an emptied Location.X, a Location.X_Frac with a letter in it, a
// size beyond 32 bits, a vertex of a shape's outline), which reads as 0: a net label or a power
// port then sits where it was never drawn, a sheet symbol's entries move along its edge, a shape
// is drawn to the origin, the sheet's coordinates are scaled as another unit, and what they
// joined comes apart. Every coordinate of every record is looked at, whatever its kind: a point's
// Name.X and Name.Y, a length and the fraction beside it. None when every such field reads as
// stored.
//
// Beside it, in the same look at every field, the finding of the records whose colour, font,
// line width or style, orientation, justification or shape's style is stored as a text that is
// not a number, or a colour below 0 or beyond 32 bits, which reads as 0 (a font as the record's
// default): the record is then drawn black, thin, in another font, turned or in another shape,
// though nothing of what it joins moves.
struct UnreadableNumberFindings {
  std::optional<std::string> place;
  std::optional<std::string> style;
};
UnreadableNumberFindings unreadable_number_findings(const SchDocument& document);

// The finding of the records whose owner, part or display mode is stored as a text that is not a
// number within 32 bits, which reads as 0: the record then belongs to the sheet's first record
// rather than its owner (a component loses its designator), or to every part of its component.
// None when every such field reads as stored.
std::optional<std::string> unreadable_owner_finding(const SchDocument& document);

}  // namespace norvex::sch::schdoc
