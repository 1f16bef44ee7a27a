/*
 * Turns one record of a schematic into paint by switching on its variant and sending it, with its
 * resolved colours, to the painter for that kind. paint_native_graphic is the way in: it takes the
 * sheet's area colour from slot 0, looks the record up by slot, then combines override, mask and
 * own colour through view_object_color. Labels take a longer path through paint_label, which
 * chooses between literal text and plain text, and manual junctions pass a check of their context
 * before a dot is drawn. Failures travel back as a SourceRenderResult, and a kind without a case
 * here is refused as an unimplemented family.
 */
#include "schematic/contact_painters/source_graphic_native/native_graphic.hpp"

#include <utility>

#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/painters/source_arc_bounds_native/native_arc_bounds.hpp"
#include "schematic/painters/source_bezier_native/native_bezier.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/painters/source_document_literal_native/label_literal_paint.hpp"
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"
#include "schematic/contact_painters/source_junction_native/native_junction.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_nontext_native/native_shapes.hpp"
#include "schematic/painters/source_pie_native/native_pie.hpp"
#include "schematic/painters/source_polygon_native/native_polygon.hpp"
#include "schematic/painters/source_polyline_decorated_native/decorated_polyline.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

// Keeps just the outcome of an import: a success value is dropped and an error is moved out and
// converted to the render layer's error type. This lets the literal and plain label painters be
// returned straight from paint_label.
template <class T>
SourceRenderResult<void> from_import(source_document::NativeImportResult<T> result) {
  if (!result) return std::unexpected(source_document::to_source_render_error(std::move(result).error()));
  return {};
}

// Handed to paint_literal_label next to the Label's own resolved colour. The plain path takes no
// such second colour.
constexpr std::uint32_t kLiteralColor = 0x808080;

// Tries the sources of a Label's text in a fixed order: member of a template, document literal on
// the root sheet, formula label on the root with a prepared document path, and last plain text.
// The first match decides, so moving a test changes which context a Label that meets two of them
// is given.
SourceRenderResult<void> paint_label(const SourceDocument& document, Slot slot, const SourceView& view,
                                     std::uint32_t color, FontRegistry& fonts, const NativeGraphicPainters& painters,
                                     PaintSink& sink) {
  namespace literal = source_document_literal_native;
  // Must come before the reference below is bound, since a slot past the end of source_links would
  // index outside the vector.
  if (slot >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
  const paint_ir::SharedPaintSource& link = view.source_links[slot];
  if (document.is_template_member(slot)) {
    auto context = literal::template_literal_ancestor(document, view.root, slot);
    if (!context) return std::unexpected(source_document::to_source_render_error(std::move(context).error()));
    // The service may be null on this path and is passed on as it is, unlike the root formula path
    // below, which is entered just when a service with a document path exists.
    context->service = view.runtime_service;
    return from_import(literal::paint_literal_label(slot, view, kLiteralColor, color, *context, link, fonts, sink));
  }
  // An unbound predicate is no refusal here: the Label simply goes on to the tests below.
  if (painters.document_literal_reference && painters.document_literal_reference(document, view.root, slot)) {
    const Slot root = view.root;
    // The predicate's answer is checked against the document itself: the root has to be an
    // existing Sheet and the Label's direct owner. The size tests come first so that neither
    // lookup runs past its list.
    const bool confirmed = root < document.slot_count() && document.is_kind(root, V::Sheet) &&
                           slot < document.owners.size() && document.owners[slot].is(root);
    if (!confirmed) return refuse_invalid_source("root special Label source/import differs");
    const literal::DocumentLiteralContext context{&document, root, slot, view.runtime_service, false};
    return from_import(literal::paint_literal_label(slot, view, kLiteralColor, color, context, link, fonts, sink));
  }
  // A special string placed on the sheet itself, as a title block copied in as plain objects
  // has them, takes its value from the page's prepared facts like one inside a Template.
  const source_parameter_context::RuntimeSystemService* service = view.runtime_service;
  // Without a service, or without a document path in it, such a Label is not refused but drawn by
  // the plain path below.
  if (service != nullptr && service->has_document_path() && literal::is_root_formula_label(document, view.root, slot)) {
    auto context = literal::prepared_label_receiver(document, view.root, slot);
    if (!context) return std::unexpected(source_document::to_source_render_error(std::move(context).error()));
    context->service = service;
    return from_import(literal::paint_literal_label(slot, view, kLiteralColor, color, *context, link, fonts, sink));
  }
  return from_import(literal::paint_plain_label(slot, view, color, link, fonts, sink));
}

// Draws a junction dot once its context and stored size are accepted. The context is tested first,
// so an unlocked junction with a bad size reports the context.
SourceRenderResult<void> paint_manual_junction(const SourceDocument& document, Slot slot, const SourceView& view,
                                               const sch::JunctionRecord& junction, std::uint32_t color,
                                               PaintSink& sink) {
  const Slot root = view.root;
  // Accepts a locked junction that is owned directly by the root Sheet and has no children. A slot
  // beyond the children list counts as childless, while one beyond the owners list is refused.
  const bool attached_here = junction.locked.value && slot < document.owners.size() && document.owners[slot].is(root) &&
                             document.is_kind(root, V::Sheet) &&
                             (slot >= document.children.size() || document.children[slot].empty());
  if (!attached_here) return refuse_appearance(slot, "unqualified_unattached_manual_junction_context");
  // Indexed by the stored size, so 0 gives 200000 and 3 gives 1000000. The range test below has to
  // grow with this table.
  static constexpr std::array<std::int32_t, 4> kSizes{200000, 300000, 500000, 1000000};
  const std::int64_t size = junction.size.value;
  // Tested on the full 64-bit value before the cast to size_t, where a negative size would become
  // a huge index.
  if (size < 0 || size > 3) return refuse_appearance(slot, "unqualified_native_junction_size");
  return paint_junction_dot(slot, view, native_int_point(junction.graphical.location),
                            kSizes[static_cast<std::size_t>(size)], color, sink);
}

}  // namespace

// The override is tested first and therefore beats the mask. A slot past the end of the masked
// list counts as unmasked, and a mask value other than 1 leaves the object's own colour.
std::uint32_t view_object_color(bool forced, std::uint32_t forced_color, Slot slot, std::uint32_t own_color,
                                const SourceView& view, std::uint32_t sheet_area) {
  if (forced) return forced_color;
  if (slot < view.masked.size() && view.masked[slot] == 1) {
    return source_document::mask_dimmed_color(true, own_color, sheet_area);
  }
  return own_color;
}

SourceRenderResult<void> paint_native_graphic(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const std::optional<GraphicColorOverride>& override_colors,
                                              FontRegistry& fonts, ImageResourceRegistry* images, bool emf_playback,
                                              const NativeGraphicPainters& painters, PaintSink& sink) {
  // The sheet is read from slot 0, not from view.root, so even an object inside a component is
  // dimmed against the document's sheet colour.
  const sch::SchRecord* sheet = document.record(0);
  if (sheet == nullptr || sheet->variant() != V::Sheet) return refuse_invalid_source("sheet source is absent");
  const auto sheet_area = static_cast<std::uint32_t>(sheet->get_if<V::Sheet>()->area_color.value);
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return refuse_appearance(slot, "unimplemented_source_family");
  // No override becomes one with both flags false, which lets the colour code below work without a
  // test for absence.
  const GraphicColorOverride forced = override_colors.value_or(GraphicColorOverride{});
  // Gives the line colour first and the area colour second; families without a fill take just the
  // first. A colour missing from the record reads as 0.
  const auto colors_of = [&](const sch::GraphicalCommon& graphical) {
    return std::pair{view_object_color(forced.line, forced.line_color, slot, graphical.color.value.value_or(0), view, sheet_area),
                     view_object_color(forced.area, forced.area_color, slot, graphical.area_color.value.value_or(0), view,
                                       sheet_area)};
  };
  // The checks for kinds whose painters are handed the record or reached through a local helper.
  // It looks the kind up in view.document, not in the document argument, so a view tied to another
  // document is refused when the kinds at this slot differ.
  const auto admitted = [&](V kind, std::string_view reason) -> SourceRenderResult<void> {
    if (auto ok = admit_view(view); !ok) return ok;
    if (view.document == nullptr || !view.document->is_kind(slot, kind)) return refuse_invalid_source(reason);
    return {};
  };
  switch (record->variant()) {
    case V::IeeeSymbol: {
      if (!painters.ieee_symbol) return refuse_appearance(slot, "unimplemented_source_family");
      return painters.ieee_symbol(slot, view, colors_of(record->get_if<V::IeeeSymbol>()->graphical).first, sink);
    }
    case V::Label:
      return paint_label(document, slot, view, colors_of(record->get_if<V::Label>()->graphical).first, fonts, painters,
                         sink);
    case V::Bezier: {
      const auto* bezier = record->get_if<V::Bezier>();
      if (auto ok = admitted(V::Bezier, "bezier source kind differs"); !ok) return ok;
      return paint_native_bezier(slot, *bezier, view.frame, colors_of(bezier->shape.graphical).first, sink);
    }
    case V::Polyline:
      return paint_decorated_polyline(slot, view, colors_of(record->get_if<V::Polyline>()->shape.graphical).first, sink);
    case V::Polygon: {
      const auto [line, area] = colors_of(record->get_if<V::Polygon>()->shape.graphical);
      return paint_native_polygon(slot, view, line, area, sink);
    }
    // These three kinds share one painter, which is given the slot and finds the shape itself;
    // here the variant matters just for reaching the colours. The conditional evaluates one
    // branch, so get_if is dereferenced for the kind the record really holds.
    case V::Ellipse:
    case V::RoundRectangle:
    case V::Rectangle: {
      const sch::GraphicalCommon& graphical =
          record->variant() == V::Ellipse          ? record->get_if<V::Ellipse>()->graphical
          : record->variant() == V::RoundRectangle ? record->get_if<V::RoundRectangle>()->graphical
                                                   : record->get_if<V::Rectangle>()->graphical;
      const auto [line, area] = colors_of(graphical);
      return paint_native_shape(slot, view, sink, line, area);
    }
    case V::PieChart: {
      const auto* pie = record->get_if<V::PieChart>();
      if (auto ok = admitted(V::PieChart, "pie source kind differs"); !ok) return ok;
      const auto [line, area] = colors_of(pie->graphical);
      return paint_native_pie(slot, *pie, view.frame, line, area, sink);
    }
    case V::EllipticalArc:
    case V::Arc: {
      const sch::GraphicalCommon& graphical = record->variant() == V::Arc ? record->get_if<V::Arc>()->graphical
                                                                          : record->get_if<V::EllipticalArc>()->graphical;
      // Both arc kinds need their bounds first, and a failure there ends the call before any
      // painter runs. The error is forwarded unchanged.
      auto bounds = prepare_arc_bounds(slot, view);
      if (!bounds) return platform::forward_error(bounds);
      const std::uint32_t color = colors_of(graphical).first;
      if (record->variant() == V::Arc) return paint_native_arc(slot, view, sink, color, *bounds);
      return paint_native_elliptical_arc(slot, view, color, *bounds, sink);
    }
    case V::Line: {
      if (auto ok = admitted(V::Line, "line source kind differs"); !ok) return ok;
      return paint_native_line_record(slot, view, colors_of(record->get_if<V::Line>()->graphical).first, sink);
    }
    case V::Junction: {
      const auto* junction = record->get_if<V::Junction>();
      if (auto ok = admitted(V::Junction, "manual junction family differs"); !ok) return ok;
      // A caller's override is deliberately passed as unset, so a junction keeps its own colour
      // inside an overriding painter, while the mask still dims it.
      const std::uint32_t color = view_object_color(false, 0, slot, junction->graphical.color.value.value_or(0), view, sheet_area);
      return paint_manual_junction(document, slot, view, *junction, color, sink);
    }
    case V::Image: {
      const auto* image = record->get_if<V::Image>();
      // Two levels of absence: no outer value means the border colour can't be used and the image
      // is refused, while an empty inner value is drawn as colour 0.
      const auto border = sch::image_border_color(*image);
      if (!border) return refuse_appearance(slot, "unqualified_native_image_border_color");
      const std::uint32_t color = view_object_color(forced.line, forced.line_color, slot, border->value_or(0), view,
                                                    sheet_area);
      if (!painters.image) return refuse_appearance(slot, "unimplemented_source_family");
      // A reason noted inside a successful result does not fail the object and is not passed on;
      // an error result does.
      auto reason = painters.image(slot, view, fonts, images, color, emf_playback, sink);
      if (!reason) return platform::forward_error(reason);
      return {};
    }
    default: return refuse_appearance(slot, "unimplemented_source_family");
  }
}

}  // namespace norvex::schematic
