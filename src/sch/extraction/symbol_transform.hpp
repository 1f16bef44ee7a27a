#pragma once

// Moving the records a placed component owns into the symbol it came from: every coordinate
// taken from sheet placement back to the symbol's own origin, unrotated and unmirrored, the
// sheet-only fields dropped, and each record added to the library symbol.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "sch/components/component_record.hpp"
#include "sch/extraction/document_children.hpp"
#include "sch/extraction/library_records.hpp"
#include "sch/extraction/symbol_groups.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction {

// Where and how a component was placed: its origin in mils, its orientation (0 to 3) and
// whether it was mirrored.
struct Placement {
  double origin_x = 0.0;
  double origin_y = 0.0;
  std::int64_t orientation = 0;
  bool mirrored = false;
};

Placement component_placement(const ComponentRecord& component);

// A sheet point in mils as a symbol point in mils: relative to the origin, the mirror undone,
// then the rotation undone.
std::pair<double, double> to_symbol_coordinates(const Placement& placement, double x, double y);

// The orientation (0 to 3) a pin has in the symbol.
std::int64_t symbol_pin_orientation(const Placement& placement, std::int64_t pin_orientation);

// Sets the key to the whole value; its "_Frac" twin is removed and, for a fraction other than
// 0, set again (at the end).
void set_coordinate_field(RawFields& fields, std::string_view key, std::int64_t whole, std::int64_t fraction);

// Whole x, whole y, fraction x, fraction y; an absent key reads as 0.
SchResult<std::array<std::int64_t, 4>> read_coordinate_pair(const RawFields& fields, std::string_view key_x,
                                                            std::string_view key_y);

// The library text of a placed designator: "U12" gives "U?", an empty text "U?".
std::string normalize_designator_text(std::string_view text);

// Adds the carried children of the representative to the symbol at `symbol_position`, in
// document order; the first error stops the carrying and is returned.
SchResult<void> carry_symbol_records(schlib::SchLibrary& library, LibraryIndex& ids, std::size_t symbol_position,
                                     const schdoc::SchDocument& document, const DocumentChildren& children,
                                     const SymbolMember& representative);

}  // namespace norvex::sch::extraction
