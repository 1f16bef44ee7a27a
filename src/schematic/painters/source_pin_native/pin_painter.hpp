#pragma once

// One pin of a placed component: its line, its four symbol slots and its name and designator.
// Takes the view position of a Pin, the options the component painter resolved, the page's
// font registry, the sink and a slot for the deferred inner symbols; gives the pushed commands
// or the SourceRenderError of a refusal.

#include <cstdint>
#include <optional>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/painters/source_pin_native/geometry/pin_symbol_primitives.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct Pin;
}

namespace norvex::schematic {

// A text margin: `along` the pin and `across` it, in native coordinates.
struct PinMargin {
  std::int32_t along = 0;
  std::int32_t across = 0;
  friend bool operator==(const PinMargin&, const PinMargin&) = default;
};
// A custom margin of the pin text settings; only context 1 is drawn.
struct PinCustomMargin {
  std::uint8_t context = 1;
  PinMargin margin;
  friend bool operator==(const PinCustomMargin&, const PinCustomMargin&) = default;
};

struct PinPaintOptions {
  // 0 to 3; 4 reads as 0.
  std::uint8_t component_orientation = 0;
  std::uint32_t fill_color = 0xFFFCF8;
  PinMargin name_margin{500000, 0};
  PinMargin designator_margin{800000, 0};
  FontIdentityId default_font = 0;
  bool default_outer_symbols = true;
  std::string_view name_text;
  std::string_view designator_text;
  std::uint32_t pin_color = 0;
  std::uint32_t name_color = 0;
  std::uint32_t designator_color = 0;
  std::uint32_t superscript_color = 0;
  std::optional<PinCustomMargin> custom_name_margin;
  std::optional<PinCustomMargin> custom_designator_margin;
  bool show_hidden = false;
  bool line_only = false;
  std::optional<std::size_t> superscript_font_index;
  bool superscript_allowed = true;
  bool compare_designators = true;
  bool overline_on_leading_backslash = false;
  // 0 compare further, 1 equal part counts show nothing more, 2 refuse equal part counts.
  std::uint8_t equal_parts_policy = 1;
};

// The pin's extent in native coordinates, which places its name.
struct PinExtent {
  std::int32_t min_x = 0;
  std::int32_t min_y = 0;
  std::int32_t max_x = 0;
  std::int32_t max_y = 0;
  friend bool operator==(const PinExtent&, const PinExtent&) = default;
};

// Draws the pin; the deferred slot receives the inner symbols' commands when they drew any,
// replacing what it held. The caller flushes it with `flush_deferred_pin_commands` after it
// has closed the pin's group.
SourceRenderResult<void> paint_native_pin(Slot slot, const SourceView& view, const PinPaintOptions& options,
                                          FontRegistry& registry, PaintSink& sink,
                                          std::optional<DeferredPinCommands>& deferred);

// The line width of a pin by its designator: a bus pin (a "[" and a "]" anywhere) is thick.
std::int64_t pin_line_width(std::string_view designator);
// The outer symbol drawn: the stored one, or with defaults on the one of the electrical type.
std::uint8_t pin_outer_symbol(std::uint8_t stored, std::uint8_t electrical, bool default_outer_symbols);

// The four symbol slots; the inner ones go into the deferred slot.
SourceRenderResult<PinExtent> paint_pin_symbols(const sch::Pin& pin, Slot slot, const SourceView& view,
                                                PaintSink& sink, std::uint32_t pin_color, std::uint32_t fill_color,
                                                NativeIntPoint location, std::int64_t line_width,
                                                std::uint8_t outer_symbol,
                                                std::optional<DeferredPinCommands>& deferred);

}  // namespace norvex::schematic
