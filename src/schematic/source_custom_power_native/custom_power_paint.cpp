/*
 * Paints a list of Line and Polygon records into a sink, each in a Source group of its own. The
 * variants of the whole list are checked before the first group opens, so a foreign record at the
 * end refuses the call with nothing painted. Colors pass through the mask dimming on their way to
 * the native line and polygon painters.
 */
#include "schematic/source_custom_power_native/custom_power_paint.hpp"

#include <optional>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/source_document/mask_dimmed_color.hpp"
#include "schematic/source_nontext_native/native_lines.hpp"
#include "schematic/source_polygon_native/native_polygon.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

SourceRenderError custom_geometry(std::string_view reason) {
  return SourceRenderError{SourceRenderError::InvalidGeometry{reason}};
}

SourceRenderResult<void> paint_custom_child(std::uint64_t position, const sch::SchRecord& child, std::uint8_t mask,
                                            std::uint32_t dim_color, const NativeShapeFrame& frame, PaintSink& sink) {
  // Only whether the mask is zero matters here; masks 1 and 4 dim alike.
  const auto dimmed = [&](std::uint32_t color) { return source_document::mask_dimmed_color(mask != 0, color, dim_color); };
  if (const sch::LineRecord* line = child.get_if<V::Line>()) {
    // A missing color is an error and gets no default. A Polygon needs both its line color and its
    // area color, even when only one would show.
    if (!line->graphical.color.value) return std::unexpected(custom_geometry("custom Line color absent"));
    return paint_native_line_record(position, *line, frame, dimmed(*line->graphical.color.value), sink);
  }
  if (const sch::PolygonRecord* polygon = child.get_if<V::Polygon>()) {
    const sch::GraphicalCommon& g = polygon->shape.graphical;
    if (!g.color.value) return std::unexpected(custom_geometry("custom Polygon color absent"));
    if (!g.area_color.value) return std::unexpected(custom_geometry("custom Polygon area absent"));
    return paint_native_polygon(position, *polygon, frame, dimmed(*g.color.value), dimmed(*g.area_color.value), sink);
  }
  // paint_custom_power refuses other variants in its first loop, so this answers only if that
  // filter and the branches above drift apart.
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"custom Power replica family differs"}});
}

}  // namespace

SourceRenderResult<void> paint_custom_power(std::span<const sch::SchRecord> children, std::uint8_t port_mask,
                                            std::uint32_t dim_color, const NativeShapeFrame& frame, PaintSink& sink) {
  for (const sch::SchRecord& child : children) {
    if (child.variant() != V::Line && child.variant() != V::Polygon) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"native custom Power projection differs"}});
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const sch::SchRecord& child = children[i];
    const sch::PolygonRecord* polygon = child.get_if<V::Polygon>();
    std::optional<SinkCheckpoint> checkpoint;
    // A Polygon with no vertex or one vertex closes through close_source_leaf, which needs a
    // checkpoint of the sink from before the group opens. Other children close with a plain
    // end_group.
    if (polygon != nullptr && polygon->shape.vertices.size() <= 1) checkpoint = sink.checkpoint();
    if (auto opened = sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, std::nullopt);
        !opened) {
      return opened;
    }
    // The position follows the list index: the third child gets kFirstCustomChildPosition + 2.
    auto painted = paint_custom_child(kFirstCustomChildPosition + i, child, port_mask, dim_color, frame, sink);
    if (!painted) return painted;
    auto closed = checkpoint ? sink.close_source_leaf(*std::move(checkpoint)) : sink.end_group();
    if (!closed) return closed;
  }
  return {};
}

}  // namespace norvex::schematic
