#pragma once

// Wires through masked areas of a sheet, drawn in two colours: the segments inside a mask
// rectangle in the masked colour, the rest in the wire's own, consecutive segments of one mark
// drawn as one native line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct WireData;
}

namespace norvex::schematic {

// A mask rectangle; a point is inside when strictly between both pairs of edges.
using NativeMaskRect = source_document::IntRect;

struct CoreWireMaskKey {
  std::uint64_t key = 0;  // 1, 2, 3, ... in list order
  NativeIntPoint a;
  NativeIntPoint b;
};

// One flag per consecutive pair of vertices: 1 when both ends lie in one and the same rectangle
// (the first that holds both decides). A zero-length pair is flagged by its point, so a repeated
// vertex never shifts the flags of the segments after it.
std::vector<std::uint8_t> mask_wire_segments(std::span<const NativePoint> vertices,
                                             std::span<const NativeMaskRect> masks);
SourceRenderResult<std::vector<std::uint8_t>> mask_core_wire_segments(std::span<const CoreWireMaskKey> keys,
                                                                      std::span<const NativeMaskRect> masks);

// Vertices [start, end) drawn with one flag; consecutive runs share their boundary vertex.
struct MaskRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t flag = 0;
  bool operator==(const MaskRun&) const = default;
};

// The runs of at least two vertices over `vertex_count` vertices, in order; segment i's flag is
// flags[i], or 0 past the list's end.
class MaskRunIterator {
 public:
  MaskRunIterator(std::span<const std::uint8_t> flags, std::size_t vertex_count);
  std::optional<MaskRun> next_mask_run();

 private:
  std::uint8_t flag_at(std::size_t segment) const { return segment < flags_.size() ? flags_[segment] : 0; }
  std::span<const std::uint8_t> flags_;
  std::size_t vertex_count_ = 0;
  std::size_t start_ = 0;
  std::size_t next_ = 1;
  std::uint8_t flag_ = 0;
  bool done_ = false;
};

// Colours: [0] unmasked, [1] masked.
SourceRenderResult<void> paint_masked_wire(std::uint64_t slot, const sch::WireData& wire, const NativeShapeFrame& frame,
                                           std::span<const NativeMaskRect> masks,
                                           std::optional<std::span<const CoreWireMaskKey>> core_keys,
                                           std::array<std::uint32_t, 2> colors, PaintSink& sink);

// The same on an admitted view.
SourceRenderResult<void> paint_masked_wire(Slot slot, const SourceView& view, std::span<const NativeMaskRect> masks,
                                           std::optional<std::span<const CoreWireMaskKey>> core_keys,
                                           std::array<std::uint32_t, 2> colors, PaintSink& sink);

}  // namespace norvex::schematic
