#pragma once

// A compile mask: a translucent rectangle with its outline and, where it has room, a small
// triangle in its corner pointing up (open) or down (collapsed). Outlines go before fills.

#include <cstdint>
#include <optional>
#include <span>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

struct CompileMaskPaintColors {
  std::uint32_t outline = 0;
  std::uint32_t area = 0;
  std::uint32_t base = 255;
};

SourceRenderResult<void> paint_compile_mask(Slot slot, const SourceView& view, PaintSink& sink,
                                            const CompileMaskPaintColors& colors);

struct MaskIndicatorBox {
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const MaskIndicatorBox&, const MaskIndicatorBox&) = default;
};
std::optional<MaskIndicatorBox> compile_mask_indicator_box(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                                           std::int32_t y2);

}  // namespace norvex::schematic
