#pragma once

// What the note painter draws a Note with: its rectangle (a collapsed note shrinks to a square
// at its top left), the colour operations of its shadow, body and fold, and the emitter of one
// closed polygon as a fill and an outline.

#include <cstdint>
#include <span>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct NoteRecord;
}

namespace norvex::schematic {

struct NoteRectangle {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  friend bool operator==(const NoteRectangle&, const NoteRectangle&) = default;
};

SourceRenderResult<NoteRectangle> note_rectangle(const sch::NoteRecord& note);
// "#rrggbb7d": the colour with the fixed translucent alpha.
std::string note_translucent_color_text(std::uint32_t color);
// Every channel moved toward `target` by `factor` of the distance, to the nearest (ties even).
std::uint32_t blend_native_color(std::uint32_t color, std::uint8_t target, double factor);
// Every channel moved `percent` of the way from `from` to `to`, truncating.
std::uint32_t mix_native_colors(std::uint32_t from, std::uint32_t to, std::uint32_t percent);

struct NoteColors {
  std::string fill;
  std::string stroke;
};
// Fill, then outline, of the closed figure; nothing is pushed before both fit the budget.
SourceRenderResult<void> emit_note_polygon(Slot slot, const SourceView& view, std::span<const NativeIntPoint> points,
                                           std::int64_t pen_width, const NoteColors& colors, PaintSink& sink);

}  // namespace norvex::schematic
