#pragma once

// What the picture painter settles before it decodes anything: the admitted pixel size of an
// SVG picture (from its viewBox alone), the framing and header fields of a metafile, the
// placement rectangle of an Image record with its KeepAspect rule, the mapping of that rectangle
// to the draw_image destination, and the border rectangle with its stroke.

#include <cstdint>
#include <string_view>

#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "sch/storage/image_payload.hpp"

namespace norvex::sch {
struct ImageRecord;
}

namespace norvex::schematic {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Two corners in native units (1/10,000 mil), y up, in the record's order.
struct PlacementFrame {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PlacementFrame&) const = default;
};

// left, bottom, right, top in mil, the order of destination_mil.
struct DestinationRect {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool operator==(const DestinationRect&) const = default;
};

// The size of an SVG picture that carries a BMP preview: its viewBox's width and height, when
// the root has no width or height, no text element appears and the header probe agrees.
SourceRenderResult<PixelSize> native_svg_size(std::uint64_t slot, const sch::DecodedImagePayload& split);

// The record and segment framing of a metafile ("invalid embedded EMF record framing").
SourceRenderResult<void> check_emf_framing(std::string_view emf);
// The little-endian 32-bit header field at `offset` ("invalid embedded EMF header field").
SourceRenderResult<std::uint32_t> read_emf_header_field(std::string_view emf, std::size_t offset);

// The metafile bytes of a payload that carries them behind a 24-bit bottom-up BMP preview whose
// header is exactly what a preview of that size holds; anything else is refused.
SourceRenderResult<std::string_view> admit_emf_with_preview(std::uint64_t slot, std::string_view payload);
// A metafile's admitted size: its frame in points at the reference device's resolution.
SourceRenderResult<PixelSize> native_emf_size(std::uint64_t slot, std::string_view emf);
// One axis of the frame (0.01 mm, from `low` to `high`) in reference device pixels, both edges
// counted and rounded half up, and in points; every step rounded down in single precision.
SourceRenderResult<std::uint32_t> emf_frame_device_pixels(std::uint64_t slot, std::uint32_t low, std::uint32_t high,
                                                          std::uint32_t device_pixels, std::uint32_t device_mm);
SourceRenderResult<std::uint32_t> emf_frame_extent_points(std::uint64_t slot, std::uint32_t low, std::uint32_t high,
                                                          std::uint32_t device_pixels, std::uint32_t device_mm);

// Location to Corner, or with KeepAspect the image's aspect scaled to cover that rectangle,
// anchored at its lowest corner.
SourceRenderResult<PlacementFrame> image_placement_frame(std::uint64_t slot, const sch::ImageRecord& record,
                                                         PixelSize size);
// The frame's corners through the shape frame, ordered; the vector form re-forms the high
// corner from the low one and the extent in single precision.
SourceRenderResult<DestinationRect> native_bitmap_destination(std::uint64_t slot, const NativeShapeFrame& frame,
                                                              const PlacementFrame& placement);
SourceRenderResult<DestinationRect> native_vector_destination(std::uint64_t slot, const NativeShapeFrame& frame,
                                                              const PlacementFrame& placement);

struct ImageBorder {
  MilRoundedRect rect;
  paint_ir::Stroke stroke;
};
// A square-cornered rectangle round the placement frame, stroked in the border colour at the
// native pen width of the line width class 0 to 3.
SourceRenderResult<ImageBorder> native_image_border(std::uint64_t slot, const NativeShapeFrame& frame,
                                                    const PlacementFrame& placement, std::uint32_t border_color,
                                                    std::int64_t width_class);

// ResourceInvalidSource "invalid embedded image payload: " and the split's error.
SourceRenderError image_payload_failure(std::string_view error);

}  // namespace norvex::schematic
