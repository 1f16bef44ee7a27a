#pragma once

// The text of a power port: backslash overbars drawn as power segments over the characters
// they follow, then the display text (the text without backslashes) as one text command; and
// the font power texts are drawn in.

#include <cstdint>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct PowerText {
  std::string_view text;  // UTF-8
  std::uint32_t color = 0;
  // A leading backslash overlines every character.
  bool whole_overline = false;
};

// Text mode bits: 2 shifts the text left by its width (by half with 4 too); a low half of 8 or
// more raises it by its height.
SourceRenderResult<void> emit_power_text(Slot slot, const SourceView& view, const PowerText& text, NativeIntPoint anchor,
                                         std::uint32_t mode, FontIdentityId font, FontRegistry& registry,
                                         PaintSink& sink);

// The document font of a FontID, or the registry's default for 0, realized.
SourceRenderResult<FontIdentityId> realize_power_font(Slot slot, std::int64_t font_id, FontRegistry& registry);

}  // namespace norvex::schematic
