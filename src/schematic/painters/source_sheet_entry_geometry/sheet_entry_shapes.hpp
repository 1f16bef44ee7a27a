#pragma once

// The shape of a sheet entry on its symbol's edge: the outline by arrow kind and style, built
// along the entry and placed at its connection point by side, the emitter of that outline as a
// fill and an outline, and the colours it is painted with.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

inline constexpr std::size_t kSheetEntryOutlinePoints = 732;
using SheetEntryOutline = std::array<NativeIntPoint, kSheetEntryOutlinePoints>;

// The number of points written into `out`.
std::size_t sheet_entry_outline(std::int64_t arrow_kind, std::int64_t side, NativeIntPoint connection,
                                std::int64_t arrow_style, SheetEntryOutline& out);
std::size_t block_entry_outline(std::int64_t arrow_style, bool tail, std::span<NativeIntPoint> out);
// The 366 points of one rounded arrowhead, tip at (400000, 0).
std::size_t rounded_arrowhead_outline(std::span<NativeIntPoint> out);

SourceRenderResult<void> emit_sheet_entry_shape(Slot slot, const SourceView& view,
                                                std::span<const NativeIntPoint> points, const std::string& fill,
                                                const std::string& outline, PaintSink& sink);

struct SheetEntryPaints {
  std::string outline;
  std::string fill;
  std::string harness_outline;
  std::string harness_fill;
  // Set by the sheet symbol painter.
  bool harness = false;
  bool io_arrows = false;
  std::uint32_t text_color = 0;
};
SheetEntryPaints sheet_entry_paints(std::uint32_t outline_color, std::uint32_t fill_color, std::uint32_t shade_target);

struct HarnessEntryColors {
  std::uint32_t outline = 0;
  std::uint32_t fill = 0;
  friend bool operator==(const HarnessEntryColors&, const HarnessEntryColors&) = default;
};
HarnessEntryColors harness_entry_colors(std::uint32_t harness_color);

}  // namespace norvex::schematic
