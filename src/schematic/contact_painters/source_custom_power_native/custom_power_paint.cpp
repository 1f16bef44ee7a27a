/*
 * Draws the placed children of a custom power port into a paint sink, each in a group of its own.
 * The overload that takes a view checks the sheet, the port and the children, charges the storage
 * that a projected view would need, and checks the table lengths; it then hands the port's mask
 * byte and the view's frame to the other overload. That one checks the kinds of the children
 * again, since it can be called directly, and sends each child to the line or polygon painter. No
 * projected view is built here: its size is only counted. The first failure returns at once, and
 * nothing here takes back what earlier children drew.
 */
#include "schematic/contact_painters/source_custom_power_native/custom_power_paint.hpp"

#include <optional>
#include <variant>

#include "core/checked_arithmetic.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_polygon_native/native_polygon.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

// Colours are optional in the records, so each is tested before it is dereferenced. A Polygon must
// have both its line colour and its area colour, whatever its fill settings are.
SourceRenderResult<void> paint_custom_child(std::uint64_t position, const sch::SchRecord& child, std::uint8_t mask,
                                            std::uint32_t dim_color, const NativeShapeFrame& frame, PaintSink& sink,
                                            bool see_through) {
  // One rule for line and area colours alike: the port's mask byte decides, not anything in the
  // child, and any value other than 0 counts as masked.
  const auto dimmed = [&](std::uint32_t color) { return source_document::mask_dimmed_color(mask != 0, color, dim_color); };
  if (const sch::LineRecord* line = child.get_if<V::Line>()) {
    if (!line->graphical.color.value) return refuse_geometry("custom Line color absent");
    return paint_native_line_record(position, *line, frame, dimmed(*line->graphical.color.value), sink);
  }
  if (const sch::PolygonRecord* polygon = child.get_if<V::Polygon>()) {
    const sch::GraphicalCommon& g = polygon->shape.graphical;
    if (!g.color.value) return refuse_geometry("custom Polygon color absent");
    if (!g.area_color.value) return refuse_geometry("custom Polygon area absent");
    return paint_native_polygon(position, *polygon, frame, dimmed(*g.color.value), dimmed(*g.area_color.value), sink,
                                see_through);
  }
  // The loop in paint_custom_power lets only Line and Polygon through, so this is reached only if
  // a kind is admitted there without a branch here.
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"custom Power replica family differs"}});
}

}  // namespace

SourceRenderResult<void> paint_custom_power(std::span<const sch::SchRecord> children, std::uint8_t port_mask,
                                            std::uint32_t dim_color, const NativeShapeFrame& frame, PaintSink& sink,
                                            bool see_through) {
  // The whole list is checked before the first group opens, so a foreign child at the end refuses
  // the port with nothing added to the sink. An empty list succeeds and draws nothing.
  for (const sch::SchRecord& child : children) {
    if (child.variant() != V::Line && child.variant() != V::Polygon) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"native custom Power projection differs"}});
    }
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const sch::SchRecord& child = children[i];
    const sch::PolygonRecord* polygon = child.get_if<V::Polygon>();
    std::optional<SinkCheckpoint> checkpoint;
    // A polygon with no or one vertex may draw nothing. The checkpoint must come before
    // begin_group, because close_source_leaf needs the state from before the group to drop an
    // empty one.
    if (polygon != nullptr && polygon->shape.vertices.size() <= 1) checkpoint = sink.checkpoint();
    if (auto opened = sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, std::nullopt);
        !opened) {
      return opened;
    }
    auto painted =
        paint_custom_child(kFirstCustomChildPosition + i, child, port_mask, dim_color, frame, sink, see_through);
    if (!painted) return painted;
    // The checkpoint is moved out and used up here; the next child starts with an empty optional.
    // Children without one keep their group through end_group.
    auto closed = checkpoint ? sink.close_source_leaf(*std::move(checkpoint)) : sink.end_group();
    if (!closed) return closed;
  }
  return {};
}

SourceRenderResult<void> paint_custom_power(std::span<const sch::SchRecord> children, Slot port, const SourceView& view,
                                            std::uint32_t dim_color, PaintSink& sink) {
  // A view without a document counts as having no slots, so the two range checks below refuse it
  // before the document is dereferenced.
  const std::uint64_t slots = view.document != nullptr ? view.document->slot_count() : 0;
  if (view.root >= slots) return refuse_invalid_source("custom Power Sheet is absent");
  if (port >= slots) return refuse_invalid_source("custom Power owner is absent");
  const source_document::SourceDocument& document = *view.document;
  // The custom_power table may be shorter than the slot table, and a port past its end counts as
  // an ordinary one.
  const bool custom = port < document.custom_power.size() &&
                      std::holds_alternative<source_document::ImportedCustomPower>(document.custom_power[port]);
  if (!document.is_kind(view.root, V::Sheet) || !document.is_kind(port, V::PowerPort) || !custom) {
    return refuse_invalid_source("native custom Power projection differs");
  }
  // Tested before the charges, so a foreign child is reported as such even when the list would
  // also exceed the budget.
  for (const sch::SchRecord& child : children) {
    if (child.variant() != V::Line && child.variant() != V::Polygon) return refuse_invalid_source("native custom Power projection differs");
  }
  // The projected view's storage: per position its record, owner and child list, its three byte
  // tables and its source link; the two child lists; the two links it copies.
  constexpr std::uint64_t kProjectionBudget = 134217728;
  // The two extra positions are the sheet and the port. One child gives 3 positions and 144 + 8 +
  // 8 + 9 + 576 = 745 bytes before the links. Each further child adds 251, so 534730 children
  // still fit at this stage.
  const std::uint64_t positions = children.size() + 2;
  std::uint64_t bytes = 0;
  bool over = false;
  // Once over is set, it stays set and later charges are skipped, so one test after several
  // charges is enough. A wrapped product or sum counts as over; a total equal to the budget is
  // still accepted.
  const auto charge = [&](std::uint64_t n, std::uint64_t weight) {
    std::uint64_t product = 0;
    over = over || core::mul_wraps(n, weight, &product) || core::add_wraps(bytes, product, &bytes) ||
           bytes > kProjectionBudget;
  };
  charge(positions, 48);
  charge(1, 8);
  charge(children.size(), 8);
  charge(positions, 3);
  charge(positions, 192);
  if (over) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"native_document_allocation_limit"}});
  // The length of source_links is compared with the slot count only further down, so each index is
  // checked here before use.
  for (const Slot linked : {view.root, port}) {
    if (linked >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
    auto units = source_cost(view.source_links[linked]);
    if (!units) return platform::forward_error(units);
    charge(*units, 4);
    if (over) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"native_document_allocation_limit"}});
  }
  // These lengths are tested after the charges, so an exceeded budget is reported first. The test
  // must stay ahead of the read of masked[port] below.
  if (port >= view.masked.size() || view.table_a.size() != slots || view.table_c.size() != slots ||
      view.masked.size() != slots || view.source_links.size() != slots) {
    return refuse_invalid_source("view admission length or root differs");
  }
  return paint_custom_power(children, view.masked[port], dim_color, view.frame, sink, printed_by_later_release(view));
}

}  // namespace norvex::schematic
