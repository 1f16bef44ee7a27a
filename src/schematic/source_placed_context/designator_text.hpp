#pragma once

// A component's designator text drawn as one draw_text command, the check whether a component
// shows more than one part in its display mode, and the constructor Comment placeholder.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source_font/font_registry.hpp"
#include "schematic/source_view/source_view.hpp"

namespace norvex::schematic {

// The colour the placed-item painter passes for a designator still holding a formula.
inline constexpr std::uint32_t kDesignatorFormulaColor = 0x808080;

// Whether the members of the component in its display mode carry more than one part number.
SourceRenderResult<bool> native_component_is_multipart(const SourceDocument& document, Slot component);

// Nothing for a hidden designator or the exact text "<no parameter>"; a text beginning with
// "=" in the formula colour.
SourceRenderResult<void> paint_designator_text(Slot slot, const SourceView& view, std::uint32_t formula_color,
                                               std::string_view text, std::uint32_t color, FontRegistry& registry,
                                               PaintSink& sink);

// "*" in the system font at the origin of the current space; the innermost group must have no
// source.
SourceRenderResult<void> paint_constructor_comment(Slot slot, const SourceView& view, std::uint32_t color,
                                                   FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
