#pragma once

// How the native painters place and emit texts: integer text boxes and anchors from a measured
// size, a justification and quarter turns; the one emission of a prepared draw_text command
// through the page's font registry into the sink; and the bars over negated characters. Takes
// fine-unit points (1/100,000 of a native unit, y up), sizes from the registry and prepared
// commands; gives boxes, points, pushed commands or the SourceRenderError of a refusal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_font/font_registry.hpp"

namespace norvex::schematic {

using source_document::IntRect;

// A point in fine units, in double precision.
struct TextPoint {
  double x = 0;
  double y = 0;
  bool operator==(const TextPoint&) const = default;
};

// The box of a text of the size at the anchor: justification 0 to 8 (column = j mod 3: left,
// centre, right; row = j div 3: bottom, middle, top, naming the side the anchor is on), turned
// by quarter turns counter-clockwise about the anchor. InvalidSource "invalid typed text
// justification" above 8; "unqualified_native_text_integer_cast" for a size that does not round
// to a 32-bit integer.
SourceRenderResult<IntRect> justified_text_box(std::uint64_t slot, NativeIntPoint anchor, TextSize size,
                                               std::int64_t justification, std::int64_t quarter_turns);
// The corner where a text turned by the quarter turns begins; without half turns the bottom
// edge's left or right corner.
NativeIntPoint rect_anchor_point(const IntRect& rect, std::int64_t quarter_turns, bool half_turns);
// The quarter turns a text that a part owns (its labels, parameters and designator) is printed
// at: it reads from left to right or from bottom to top, never upside down or downwards. A text
// stored turned by a half turn is printed unturned, one stored at three quarter turns is printed
// at one quarter turn; either keeps the box its stored turn gives it, so it is drawn from the
// corner that rect_anchor_point gives without half turns. The prints show it on the part of a
// balun placed at three quarter turns, whose labels OUT1, GND, IN, OUT2 and NC (stored at three
// quarter turns) read from bottom to top and end at their stored location, and on the GND
// label of a crystal placed the same way; the pins' own texts are only ever turned by a quarter
// turn or not at all.
std::int64_t upright_quarter_turns(std::int64_t quarter_turns);

// Text alignment flags: (flags & 6) == 6 centre, else flags & 2 right, else left; flags >= 8
// bottom (the baseline counts as bottom), else top.
bool aligned_centre(std::uint16_t flags);
bool aligned_right(std::uint16_t flags);
bool aligned_bottom(std::uint16_t flags);
TextPoint text_anchor_point(NativeIntPoint anchor, TextSize size, std::uint16_t flags, std::int64_t quarter_turns);
// The anchor raised by the height, turned the same way.
TextPoint raised_anchor_point(NativeIntPoint anchor, float height, std::int64_t quarter_turns);

// Whether a measured text size is finite and fits a signed 32-bit integer, so that the drawing
// may cast it.
bool text_fits_i32(double v);

// The cost of a draw_text command of the text, font cost, brush, source and extensions.
SourceRenderResult<PaintCost> text_command_cost(std::string_view text, const PaintCost& font_cost,
                                                const paint_ir::Brush& brush,
                                                const paint_ir::SharedPaintSource& source,
                                                const paint_ir::PaintExtensions& extensions);

// Fills in the font of the identity at the frame, checks the budget, pins the font's frame and
// pushes the command. The prepared font must have no fixed device size and the anchor must be
// two finite numbers.
SourceRenderResult<void> emit_text(std::uint64_t slot, FontIdentityId identity, const FontFrame& frame,
                                   paint_ir::DrawText command, FontRegistry& registry, PaintSink& sink,
                                   paint_ir::PaintExtensions extensions = {});

// emit_text of a text at a fine-unit anchor mapped through the frame, in the font's frame at
// the quarter turns.
SourceRenderResult<void> emit_text_at(std::uint64_t slot, const NativeShapeFrame& frame, FontIdentityId identity,
                                      std::int64_t quarter_turns, TextPoint anchor, std::string text,
                                      paint_ir::Brush brush, paint_ir::SharedPaintSource source,
                                      FontRegistry& registry, PaintSink& sink);

struct OverbarPlacement {
  std::int64_t quarter_turns = 0;
  NativeIntPoint anchor;
  std::uint16_t flags = 0;
};
// One bar per negated character: a backslash after a character negates it. The raw text keeps
// the backslashes, the display text is the raw text without them. Widths come from one prefix
// walk of the display text, equal to measuring each prefix. `cast_reason` is the refusal for a
// measurement or point that does not fit an integer.
SourceRenderResult<void> emit_text_overbars(std::uint64_t slot, const NativeShapeFrame& frame,
                                            FontIdentityId identity, std::uint32_t color, std::u16string_view raw_text,
                                            std::u16string_view display_text, const OverbarPlacement& placement,
                                            std::string_view cast_reason, FontRegistry& registry, PaintSink& sink);

}  // namespace norvex::schematic
