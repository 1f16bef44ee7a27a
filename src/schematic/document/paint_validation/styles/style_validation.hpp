#pragma once

// The rules of strokes, brushes, paints, colours and extension objects: widths that are exact
// float32 projections, the realized width that follows from them, canonical dash arrays, one
// lowercase colour form, resolvable patterns, namespaced extension keys and the entry budget.
// Paths are relative to the command holding the style.

#include <cstdint>
#include <string_view>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic::paint_validation {

// The image resources of a document by id, each with its pixel size.
class PaintResourceIndex {
 public:
  struct Entry {
    std::string_view id;
    std::int64_t width_px = 0;
    std::int64_t height_px = 0;
  };
  PaintResourceIndex() = default;
  // Borrows the ids; the resources outlive the index.
  explicit PaintResourceIndex(const std::vector<paint_ir::PaintResource>& resources);
  const Entry* find(std::string_view id) const;

 private:
  std::vector<Entry> entries_;  // sorted by id
};

// The scale between a stroke's mil values and the float32 values they are projected from.
inline constexpr double kStrokeScale = 6.399999838322401;

PaintValidationResult<> check_rgba_color(std::string_view text, std::string_view path);
PaintValidationResult<> check_opacity(double value, std::string_view path);
PaintValidationResult<float> realized_device_width(bool thickened, bool antialias, float width32, float dp32,
                                                   float minimum32);
PaintValidationResult<> validate_stroke(const paint_ir::Stroke& stroke, PaintValidationBudget& budget);
PaintValidationResult<> validate_brush(const paint_ir::Brush& brush, const PaintResourceIndex& resources,
                                       PaintValidationBudget& budget);
PaintValidationResult<> validate_paint(const paint_ir::Paint& paint, const PaintResourceIndex& resources,
                                       PaintValidationBudget& budget);
PaintValidationResult<> validate_filled_paint(const paint_ir::FilledPaint& paint, const PaintResourceIndex& resources,
                                              PaintValidationBudget& budget);
// Key grammar, then the entries of the object and of the objects nested in its values, added to
// the budget; gives the entries this object added.
PaintValidationResult<std::uint64_t> validate_paint_extensions(const paint_ir::PaintExtensions& extensions,
                                                               std::string_view path, PaintValidationBudget& budget);
// Whether a key is namespace ":" name.
bool is_namespaced_extension_key(std::string_view key);

}  // namespace norvex::schematic::paint_validation
