#pragma once

// The painter of one Image record: decides whether the picture can be drawn faithfully, takes
// its pixel size from its container, places it on the sheet, turns its payload into a page
// resource and pushes a draw_image, then the border rectangle when the record asks for one.
// Whatever it cannot reproduce exactly it refuses with an appearance reason. A linked picture is
// read through the view's reader and drawn like an embedded one; without a reader, or where its
// file gives no picture, it is refused with "unqualified_linked_image_loader". It opens no group
// of its own: the caller has the record's group open.

#include <cstdint>
#include <optional>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_image/image_resources.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// `border_color` is the colour 0x00BBGGRR the caller computed for the border. Metafiles never
// play on a page's drawing road, so with `emf_playback_allowed` clear they are refused with
// "unqualified_native_emf_playback"; with it set a metafile of the played profile is rasterised
// at its admitted size. Gives the appearance reason playback noted (its text was left out),
// none on every other road.
SourceRenderResult<std::optional<std::string_view>> paint_native_image(Slot slot, const SourceView& view,
                                                                        FontRegistry& fonts,
                                                                        ImageResourceRegistry& registry,
                                                                        std::uint32_t border_color,
                                                                        bool emf_playback_allowed, PaintSink& sink);

// paint_native_image with metafile playback refused, for pictures met as graphics.
SourceRenderResult<void> paint_native_image_without_emf(Slot slot, const SourceView& view, FontRegistry& fonts,
                                                        ImageResourceRegistry& registry, std::uint32_t border_color,
                                                        PaintSink& sink);

}  // namespace norvex::schematic
