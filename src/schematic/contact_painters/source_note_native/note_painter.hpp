#pragma once

// A Note as a sticky note: a translucent drop shadow, the body with its bottom-right corner
// folded, its text, the fold and the triangle at its top left that shows whether it is
// collapsed (a collapsed note is a small square without text), in the note's source group.

#include <array>
#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/contact_painters/source_note_native/note_shapes.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct NoteFigures {
  std::array<NativeIntPoint, 5> outline{};
  std::array<NativeIntPoint, 5> shadow{};
  std::array<NativeIntPoint, 3> flap{};
  std::array<NativeIntPoint, 3> marker{};
  bool operator==(const NoteFigures&) const = default;
};
// The figures of a note rectangle (left x0, bottom y0, right x1, top y1).
NoteFigures note_figures(const NoteRectangle& rectangle, bool collapsed);

SourceRenderResult<void> paint_native_note(const SourceDocument& document, Slot slot, const SourceView& view,
                                           FontRegistry& fonts, PaintSink& sink);

}  // namespace norvex::schematic
