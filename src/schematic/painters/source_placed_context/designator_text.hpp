#pragma once

// A component's designator text drawn as one draw_text command (and the placed text of any
// record drawn the same way), the check whether a component shows more than one part in its
// display mode, and the constructor Comment placeholder.

#include <cstdint>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The colour the placed-item painter passes for a designator still holding a formula.
inline constexpr std::uint32_t kDesignatorFormulaColor = 0x808080;

// Whether the members of the component in its display mode carry more than one part number.
SourceRenderResult<bool> native_component_is_multipart(const SourceDocument& document, Slot component);

// How a placed text is coloured and turned.
struct PlacedTextStyle {
  std::uint32_t color = 0;
  // A text beginning with "=" is drawn in this colour.
  std::uint32_t formula_color = kDesignatorFormulaColor;
  // Clear for a text a part owns: drawn upright in its stored box (upright_quarter_turns).
  bool keep_orientation = true;
};

// The text of a placed record (a designator, an owned parameter) at its location, justified
// and turned by its orientation, in the font of its FontID, as one draw_text command; its cost
// is checked before it is measured, and an empty text draws nothing after the checks.
SourceRenderResult<void> paint_placed_text(Slot slot, const SourceView& view, std::int64_t font_id,
                                           NativeIntPoint location, std::int64_t justification,
                                           std::int64_t orientation, const PlacedTextStyle& style,
                                           std::string_view text, FontRegistry& registry, PaintSink& sink);

// Nothing for a hidden designator or the exact text "<no parameter>"; a text beginning with
// "=" in the formula colour; upright, as every text a part owns.
SourceRenderResult<void> paint_designator_text(Slot slot, const SourceView& view, std::uint32_t formula_color,
                                               std::string_view text, std::uint32_t color, FontRegistry& registry,
                                               PaintSink& sink);

// "*" in the system font at the origin of the current space; the innermost group must have no
// source.
SourceRenderResult<void> paint_constructor_comment(Slot slot, const SourceView& view, std::uint32_t color,
                                                   FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
