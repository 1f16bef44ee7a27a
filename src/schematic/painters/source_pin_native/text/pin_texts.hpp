#pragma once

// A pin's name beside its extent, with a bar over every negated character, and its designator
// along the pin, with the pin's own designator in parentheses in a smaller font when the one
// shown differs from it.

#include <cstdint>
#include <string>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/painters/source_pin_native/pin_painter.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct Pin;
}

namespace norvex::schematic {

SourceRenderResult<void> paint_pin_name(Slot slot, const SourceView& view, const sch::Pin& pin,
                                        const PinPaintOptions& options, const PinExtent& extent,
                                        FontRegistry& registry, PaintSink& sink);
SourceRenderResult<void> paint_pin_designator(Slot slot, const SourceView& view, const sch::Pin& pin,
                                              const PinPaintOptions& options, NativeIntPoint location,
                                              FontRegistry& registry, PaintSink& sink);

// A coordinate through single precision and back, as the name anchor takes it; Unsupported
// "unqualified_native_float_integer_cast" past the 32-bit range.
SourceRenderResult<std::int32_t> pin_anchor_through_float(Slot slot, std::int32_t value);

// Where the parenthesised own designator goes, beside the shown one.
NativeIntPoint superscript_anchor(NativeIntPoint anchor, std::uint8_t orientation, bool crossed,
                                  std::int32_t superscript_height, std::int32_t shown_width,
                                  std::int32_t shown_height);

// The pin text as UTF-16 after the sink's running totals were checked with it.
SourceRenderResult<std::u16string> prepare_pin_text(std::string_view text, const PaintSink& sink);

}  // namespace norvex::schematic
