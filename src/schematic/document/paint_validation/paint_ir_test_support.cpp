/*
 * Builds small document values for tests to start from. The stroke's realized width is computed
 * from kStrokeScale because validate_stroke compares it exactly, and a rounded decimal would fail.
 */
#include "schematic/document/paint_validation/paint_ir_test_support.hpp"

#include "schematic/document/paint_validation/identity/source_identity.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"

namespace norvex::schematic::paint_ir::test_values {

Stroke valid_stroke() {
  Stroke stroke;
  stroke.color = "#000000ff";
  stroke.transformed_width_mil = 0;
  stroke.device_pixels_per_mil = paint_validation::kStrokeScale;
  // The scale divides out to one pixel per unit; width 0 rounds to 0 pixels, which is raised to 1,
  // hence 1 / kStrokeScale mil.
  stroke.realized_width_mil = 1.0 / paint_validation::kStrokeScale;
  stroke.miter_limit = 1000;
  stroke.line_join = LineJoin::Round;
  return stroke;
}

PaintSource uid_source(PaintRecordKind kind, std::string unique_id, std::optional<std::string> owner,
                       PaintSourceRole role) {
  PaintSource source;
  // unique_id is copied here because it is moved into the source below.
  source.locator = PersistedUidLocator{std::move(owner), kind, unique_id};
  source.source_key = *paint_validation::locator_source_key(source.locator);
  source.record_kind = kind;
  source.unique_id = std::move(unique_id);
  source.role = role;
  return source;
}

PaintIrDocument letter_header() {
  PaintIrDocument header;
  header.viewport_mil = NumberList{0, 0, 11000, 8500};
  return header;
}

}  // namespace norvex::schematic::paint_ir::test_values
