#pragma once

// The proof that a finished drawing-command document is well formed before anything draws it:
// one spanning root group, balanced groups, transforms and clips, identities and names implied by
// position and source, valid geometry, styles and resources, consistent sources, fixed budgets,
// and stated bounds equal to the bounds computed from the geometry. Takes the document and an
// index of its resources; gives nothing or the first failure, its path absolute.

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"

namespace norvex::schematic::paint_validation {

PaintValidationResult<> validate_paint_ir_document(const paint_ir::PaintIrDocument& document,
                                                   const PaintResourceIndex& resources);

// The rules of each drawing command's own content alone (its geometry, styles, font and the
// resource it draws), for a document whose builder made its structure, identities, sources and
// bounds itself and held them to these rules as it went: the rest of the proof above.
PaintValidationResult<> validate_drawing_commands(const paint_ir::PaintIrDocument& document,
                                                  const PaintResourceIndex& resources);

// The rounded-radius rule for one axis of a rectangle from `low` to `high`.
bool rounded_radius_fits(double radius, double low, double high);

}  // namespace norvex::schematic::paint_validation
