#pragma once

// What the placed-item painter prepares before a component's pin is drawn: the colours and
// custom margins of the pin's name and designator, checked against the pin's authored fields,
// the displayed pin name, and the colour blend of the superscript.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/painters/source_pin_native/pin_painter.hpp"

namespace norvex::sch {
struct Pin;
}

namespace norvex::schematic {

struct PinTextContext {
  std::uint32_t name_color = 0;
  std::uint32_t designator_color = 0;
  std::optional<PinMargin> name_margin;
  std::optional<PinMargin> designator_margin;
  friend bool operator==(const PinTextContext&, const PinTextContext&) = default;
};

SourceRenderResult<PinTextContext> pin_text_context(Slot slot, const sch::Pin& pin, std::uint32_t color,
                                                    bool name_shown, bool designator_shown);

// The name shown beside the pin: the name itself, or the name, symbolic name and selected
// functions joined by "/".
struct PinDisplayName {
  std::variant<std::string_view, std::string> text;
  std::string_view view() const {
    return std::holds_alternative<std::string>(text) ? std::string_view(std::get<std::string>(text))
                                                     : std::get<std::string_view>(text);
  }
};
SourceRenderResult<PinDisplayName> pin_display_name(const sch::Pin& pin);

// Each channel of `a` moved 70 percent of the way to `b`, truncating.
std::uint32_t blend_native_colors(std::uint32_t a, std::uint32_t b);

}  // namespace norvex::schematic
