#pragma once

// A Port drawn whole in its own group: which of its ends are connected (from the page's contact
// analysis), the arrow ends that follows from its IO type, its body fill and outline (over a
// drop shadow when a harness reaches it), its name with bars over negated characters, then the
// hotspot markers and junction dots at its two ends.

#include <cstdint>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The colours a port is drawn in: a compile-masked port takes the sheet colour halfway to grey
// for its outline and fill, and that colour halfway to grey once more for its text.
struct PortColors {
  std::uint32_t outline = 0;
  std::uint32_t fill = 0;
  std::uint32_t text = 0;
  friend bool operator==(const PortColors&, const PortColors&) = default;
};
PortColors port_colors(std::uint32_t color, std::uint32_t area_color, std::uint32_t text_color, bool masked,
                       std::uint32_t sheet_area_color);

// Which ends touch a connection: bit 0 the port's first contact end, bit 1 its second, whether a
// harness reaches it and the harness colour it then takes.
struct PortConnections {
  std::uint8_t mask = 0;
  bool harness = false;
  std::uint32_t harness_color = 0xE7BCAD;
};
SourceRenderResult<PortConnections> port_connections(const SourceDocument& document, Slot slot,
                                                     const SourceView& view);

SourceRenderResult<void> paint_native_port(const SourceDocument& document, Slot slot, const SourceView& view,
                                           FontRegistry& fonts, PaintSink& sink);

}  // namespace norvex::schematic
