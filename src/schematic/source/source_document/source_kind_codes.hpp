#pragma once

// The one table between the three numberings of a record's kind that the drawing road uses: the
// typed record's variant, the kind code the import stores (the variant's number plus 2, the code
// the design compiler uses too), and the kind of the drawing-command document's sources, looked
// up by the record's RECORD number.

#include <cstdint>
#include <optional>

#include "schematic/document/paint_ir/wire_names.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::schematic::source_document {

// The stored kind code of a variant: Component 2 to Blanket 50, Hyperlink 51, the cross-sheet
// connector 52.
constexpr std::uint8_t source_kind_code(sch::SchRecordVariant variant) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(variant) + 2);
}

// The variant of a stored kind code; none for a code no variant has.
std::optional<sch::SchRecordVariant> variant_of_kind_code(std::uint8_t code);

// The source kind of a RECORD number; none for a number without one (RECORD 129 among the known
// numbers, and every unknown one). The cross-sheet connector reports RECORD 17, a power port.
std::optional<paint_ir::PaintRecordKind> identity_record_kind(std::uint64_t record_number);

// The source role of a source kind: pin for a pin, parameter for parameters and designators,
// object for every other kind.
constexpr paint_ir::PaintSourceRole identity_role(paint_ir::PaintRecordKind kind) {
  using K = paint_ir::PaintRecordKind;
  if (kind == K::Pin) return paint_ir::PaintSourceRole::Pin;
  if (kind == K::Parameter || kind == K::Designator) return paint_ir::PaintSourceRole::Parameter;
  return paint_ir::PaintSourceRole::Object;
}

}  // namespace norvex::schematic::source_document
