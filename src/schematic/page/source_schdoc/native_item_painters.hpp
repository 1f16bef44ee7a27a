#pragma once

// The painters the page walk hands its items to, one entry per painter, each with the
// arguments its painter takes. The painter folders fill the entries; an entry left unfilled
// refuses its item as an unimplemented source family, so a page whose items have no painter yet
// fails plainly instead of drawing less than it holds.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/source/source_view/no_erc_painter.hpp"
#include "schematic/source/source_view/page_context.hpp"
#include "schematic/source/source_view/sheet_geometry.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The page's embedded pictures as drawing resources; its own folder defines it.
class ImageResourceRegistry;

// What the zone painters draw the dividers and labels of the reference zones with.
struct ZonePaintContext {
  paint_ir::Stroke stroke;
  FontIdentityId font = 0;
  std::uint32_t label_color = 0;
  PaintCost line_cost;
  bool reversed = false;
};

// The boxes and steps of one grid level, in device units.
struct DeviceBox {
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
struct GridSpecification {
  DeviceBox aligned;  // the grid-aligned sheet rectangle
  DeviceBox inner;    // its overlap with the inner area
  float spacing = 0;
  float inset = 0;
  bool vertical = false;
};

using ItemPainter = std::function<SourceRenderResult<void>(const SourceDocument&, Slot, const SourceView&, PaintSink&)>;
using TextItemPainter = std::function<SourceRenderResult<void>(const SourceDocument&, Slot, const SourceView&,
                                                              FontRegistry&, PaintSink&)>;
using ImageItemPainter = std::function<SourceRenderResult<void>(const SourceDocument&, Slot, const SourceView&,
                                                               FontRegistry&, ImageResourceRegistry*, PaintSink&)>;
using ZonePainter = std::function<SourceRenderResult<void>(Slot, std::int32_t, const SheetGeometry&,
                                                          const ZonePaintContext&, const SourceView&, FontRegistry&,
                                                          PaintSink&)>;

struct NativeItemPainters {
  ImageItemPainter component;
  ImageItemPainter template_item;
  TextItemPainter power_port;
  TextItemPainter port;
  TextItemPainter sheet_symbol;
  TextItemPainter harness_connector;
  TextItemPainter parameter_set;
  TextItemPainter note;
  ItemPainter bus;
  ItemPainter bus_entry;
  ItemPainter wire;
  // Lines, arcs, shapes, labels, junctions and pictures met as graphics (no override).
  ImageItemPainter native_graphic;
  ItemPainter contact_junctions;
  std::function<SourceRenderResult<std::vector<BlanketPlan>>(std::span<const Slot>, const SourceDocument&,
                                                             const SourceView&)>
      collect_blanket_plans;
  std::function<SourceRenderResult<BlanketColors>(const SourceDocument&, Slot, std::uint32_t)> blanket_colors;
  std::function<SourceRenderResult<void>(const SourceView&, PaintSink&, std::span<const NativeIntPoint>, std::uint32_t,
                                         std::uint8_t)>
      blanket_back;
  std::function<SourceRenderResult<void>(Slot, const SourceView&, const BlanketPlan&, const BlanketColors&, PaintSink&)>
      blanket;
  std::function<SourceRenderResult<void>(Slot, const SourceView&, std::uint32_t, FontRegistry&, PaintSink&)> net_label;
  std::function<SourceRenderResult<void>(Slot, const SourceView&, PaintSink&, const CompileMaskColors&)> compile_mask;
  // The prepared context is given when it names a project, else null (the plain literals).
  std::function<SourceRenderResult<void>(Slot, const SourceView&, std::uint32_t, std::uint32_t, std::uint32_t,
                                         const PreparedDocumentContext*, FontRegistry&, PaintSink&)>
      text_frame;
  std::function<SourceRenderResult<void>(Slot, const SourceView&, PaintSink&, std::uint32_t)> no_erc;
  // The picture painter: border colour and whether metafiles may play; gives the appearance
  // reason it noted, if any.
  std::function<SourceRenderResult<std::optional<std::string_view>>(Slot, const SourceView&, FontRegistry&,
                                                                    ImageResourceRegistry*, std::uint32_t, bool,
                                                                    PaintSink&)>
      native_image;
  // Whether the Label at the slot is a document-level Label naming a document literal.
  std::function<bool(const SourceDocument&, Slot, Slot)> document_literal_reference;
  ZonePainter horizontal_zones;
  ZonePainter vertical_zones;
  std::function<SourceRenderResult<void>(Slot, const GridSpecification&, const paint_ir::Stroke&, const PaintCost&,
                                         double, double, PaintSink&)>
      grid_lines;
};

inline constexpr std::string_view kUnimplementedSourceFamily = "unimplemented_source_family";

// The real painters of every family. The sheet symbol and harness connector entries still refuse
// with UnsupportedAppearance {slot, "unimplemented_source_family"}, as does the picture entry
// without an image registry.
NativeItemPainters default_item_painters();

}  // namespace norvex::schematic
