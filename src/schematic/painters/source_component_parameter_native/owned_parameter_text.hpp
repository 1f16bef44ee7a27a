#pragma once

// The text of one owned Parameter (of a component or a parameter set) as one draw_text command:
// its font, its justified box turned by its orientation, and a formula drawn in the formula
// colour; and the display context the painters resolve such texts under.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct OwnedParameterStyle {
  std::uint32_t formula_color = 0x808080;
  // Clear for a parameter a part owns: drawn upright in its stored box (upright_quarter_turns).
  bool keep_orientation = true;
  bool check_name_annotation = false;
};

// Formulas shown as their values through `evaluator` (none: without value), runtime special
// names drawn as stored, no overrides.
source_parameter_context::ParameterDisplayContext owned_parameter_display(
    source_parameter_context::ParameterEvaluator* evaluator);

SourceRenderResult<void> paint_owned_parameter_text(Slot slot, const SourceView& view, const OwnedParameterStyle& style,
                                                    std::string_view text, std::uint32_t color, FontRegistry& fonts,
                                                    PaintSink& sink);

}  // namespace norvex::schematic
