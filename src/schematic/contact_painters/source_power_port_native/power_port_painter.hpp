#pragma once

// A power port: the standard symbol of its style (a stem from its location and a figure at the
// stem's end, turned by its orientation) with its text, or a custom power object's prepared
// symbol with its text; each in the port's own source group.

#include <cstdint>
#include <string_view>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// One primitive of a standard power symbol, in native coordinates after the turn.
struct PowerFigurePart {
  enum class Kind : std::uint8_t { Segment, Circle, Arc } kind = Kind::Segment;
  NativeIntPoint a;
  NativeIntPoint b;           // a segment's end
  std::int32_t radius = 0;    // a circle's
  double start = 0, end = 0;  // an arc's angles in degrees
  std::int64_t pen_width = 100000;
  bool operator==(const PowerFigurePart&) const = default;
};

// The figure of `style` at the stem's end, then the stem as the last part.
std::vector<PowerFigurePart> standard_power_symbol(NativeIntPoint location, std::uint8_t style, std::uint8_t orientation,
                                                   bool bus_text);
// An opening square bracket, later two full stops, later a closing square bracket.
bool is_bus_power_text(std::string_view text);
// The stem length of a style: 1000000, 1600000 for styles 8 and 9, 2000000 for style 10.
std::int32_t power_stem_length(std::uint8_t style);
// How far beyond the location the text is placed.
std::int64_t power_text_distance(std::uint8_t style);

SourceRenderResult<void> paint_power_port(const SourceDocument& document, Slot slot, const SourceView& view,
                                          FontRegistry& fonts, PaintSink& sink);

}  // namespace norvex::schematic
