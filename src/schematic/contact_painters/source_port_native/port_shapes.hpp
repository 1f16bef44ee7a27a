#pragma once

// The geometry and colours of a Port: its rectangle after automatic sizing, which of its ends
// carry an arrow, its outline and how many outline points are drawn, the anchor of its name and
// the colours of harness ports.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_font/font_registry.hpp"

namespace norvex::sch {
struct PortRecord;
}

namespace norvex::schematic {

using source_document::Slot;

// X, Y: the start of the centre line; length along it; thickness across it.
struct PortRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t length = 0;
  std::int32_t thickness = 0;
  friend bool operator==(const PortRect&, const PortRect&) = default;
};

// `connected_ends`: bit 0 the end at the location touches a connection, bit 1 the far end.
SourceRenderResult<PortRect> measure_port_rect(Slot slot, const sch::PortRecord& port, std::uint8_t connected_ends,
                                               FontIdentityId font, FontRegistry& registry);

struct PortArrowContext {
  std::uint8_t connected_ends = 0;
  bool resolve = true;
  bool default_unconnected = false;
  bool harness = false;
};
SourceRenderResult<std::uint8_t> resolve_port_arrow_style(Slot slot, std::int64_t io_type, std::int64_t style,
                                                          const PortArrowContext& context);

struct PortOutline {
  std::array<NativeIntPoint, 6> points{};
  std::size_t count = 0;
};
PortOutline port_outline_points(std::int64_t style, std::uint8_t resolved_style, const PortRect& rect);

struct MilPair {
  double x = 0;
  double y = 0;
};
// How many of the mapped outline points are drawn.
std::size_t outline_point_count(std::span<const MilPair> points);

NativeIntPoint port_text_anchor(std::int64_t alignment, std::int64_t style, std::int32_t offset, const PortRect& rect);

struct PortHarnessColors {
  std::uint32_t light = 0;
  std::uint32_t dark = 0;
  friend bool operator==(const PortHarnessColors&, const PortHarnessColors&) = default;
};
PortHarnessColors port_harness_colors(std::uint32_t color);
// "#rrggbb7d" of each channel offset + a + 60 % of (b - a), capped at 255.
std::string port_translucent_color_text(std::uint32_t a, std::uint32_t b, std::int32_t offset);

}  // namespace norvex::schematic
