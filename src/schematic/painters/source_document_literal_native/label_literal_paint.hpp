#pragma once

// A Label drawn as one draw_text command: its font through the page's registry, its brush, the
// budget, the measurement of its first 8,192 UTF-16 units, the box of its justification and
// orientation, and the anchor mapped through the view's shape frame. The plain painter refuses
// a formula; the literal painter draws the formula's value, or the stored formula in the
// formula colour. The view's native-font flag set, Label fonts are realised as stored; clear,
// they are normalised with their rotation first.

#include <cstdint>
#include <optional>
#include <string_view>

#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/source/source_font/font_registry.hpp"

namespace norvex::schematic::source_document_literal_native {

// The colour a Label painter passes for a text that is still a formula when drawn.
inline constexpr std::uint32_t kFormulaLabelColor = 8421504;  // #808080

// Whether the registry refuses FontID 0 Labels. Nothing sets that state: a registry answers
// false, so such a Label takes the registry's first default identity.
bool refuses_font0_labels(const FontRegistry& registry);

NativeImportResult<void> paint_label_text(Slot slot, const SourceView& view, std::uint32_t color,
                                          const paint_ir::SharedPaintSource& link, const sch::LabelRecord& label,
                                          std::string_view text, FontRegistry& registry,
                                          PaintSink& sink);

NativeImportResult<void> paint_plain_label(Slot slot, const SourceView& view, std::uint32_t color,
                                           const paint_ir::SharedPaintSource& link,
                                           FontRegistry& registry, PaintSink& sink);

NativeImportResult<void> paint_literal_label(Slot slot, const SourceView& view, std::uint32_t formula_color,
                                             std::uint32_t color, const DocumentLiteralContext& context,
                                             const paint_ir::SharedPaintSource& link,
                                             FontRegistry& registry, PaintSink& sink,
                                             const DocumentFormulaPage* page_work = nullptr);

}  // namespace norvex::schematic::source_document_literal_native
