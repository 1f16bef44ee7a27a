/*
 * Decides whether a component carries several part numbers in one display mode, and turns a placed
 * text into one draw command on the sink. The designator path filters out texts that must not
 * appear and hands the rest to the general text path, which realizes the font, checks the cost,
 * measures, boxes and anchors before it emits. The placeholder star follows the same sequence with
 * fixed inputs and no source. Failures come back as refusals in the result, and the cost check
 * comes before measuring, so a text over the limits is refused before that work.
 */
#include "schematic/painters/source_placed_context/designator_text.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <algorithm>

#include "core/utf16.hpp"
#include "sch/components/component_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/source/source_component_native/source_component_native.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;
using V = sch::SchRecordVariant;

// How the multipart scan treats a member: a Considered one may have its part number compared, a
// Skipped one is passed over, and a Refused one ends the scan with an error.
enum class MemberKind { Considered, Skipped, Refused };
// Kinds not listed fall to Refused, so a new record kind stops the scan until it is sorted into
// one of the two lists.
MemberKind member_kind(V kind) {
  switch (kind) {
    case V::Component: case V::Pin: case V::IeeeSymbol: case V::Label: case V::Bezier: case V::Polyline:
    case V::Polygon: case V::Ellipse: case V::PieChart: case V::RoundRectangle: case V::EllipticalArc: case V::Arc:
    case V::Line: case V::Rectangle: case V::PowerPort: case V::Port: case V::NoErc: case V::NetLabel: case V::Bus:
    case V::Wire: case V::TextFrame: case V::Junction: case V::Image: case V::Designator: case V::BusEntry:
    case V::Parameter: case V::ParameterSet: case V::CompileMask: case V::Blanket:
      return MemberKind::Considered;
    case V::ImplementationList: case V::Implementation: case V::MapDefinerList: case V::MapDefiner:
      return MemberKind::Skipped;
    default:
      return MemberKind::Refused;
  }
}

}  // namespace

// Remembers the first part number met in the component's display mode and answers true at the
// first one that differs; members after that point are not examined. With mode 0 shown, parts 1,
// 1, 2 give true at the third member, while parts 1 and 2 with the 2 stored for mode 1 give false.
SourceRenderResult<bool> native_component_is_multipart(const SourceDocument& document, Slot component) {
  auto scalars = source_component_native::read_component_part_scalars(document, component);
  if (!scalars) return std::unexpected(source_document::to_source_render_error(scalars.error()));
  // The read can succeed and still yield nothing; the answer is then no, and the members are not
  // looked at, not even for refused kinds.
  if (!*scalars) return false;
  const auto* record = document.record(component);
  const auto* c = record == nullptr ? nullptr : record->get_if<V::Component>();
  if (c == nullptr) return std::unexpected(invalid_source_refusal("native Component source kind differs"));
  const std::int64_t mode = c->extras().display_mode.value;
  std::optional<std::int16_t> first;
  for (const Slot member : document.index.children_of(component)) {
    const sch::SchRecord* m = document.record(member);
    if (m == nullptr) return std::unexpected(invalid_source_refusal("native full component definition member is absent"));
    switch (member_kind(m->variant())) {
      case MemberKind::Refused:
        return std::unexpected(
            appearance_refusal(member, "unqualified_native_component_iterator_object_family"));
      case MemberKind::Skipped: continue;
      case MemberKind::Considered: break;
    }
    const auto part = m->common().owner_part_id();
    // A missing part number, 0 and -1 do not count towards a second part, so members with 1, -1
    // and 0 still make a single part.
    if (!part || *part == 0 || *part == -1) continue;
    // A member without a stored display mode counts as mode 0, so it is compared only when the
    // component shows mode 0.
    if (m->common().owner_part_display_mode().value_or(0) != mode) continue;
    if (!first) {
      first = *part;
    } else if (*first != *part) {
      return true;
    }
  }
  return false;
}

SourceRenderResult<void> paint_designator_text(Slot slot, const SourceView& view, std::uint32_t formula_color,
                                               std::string_view text, std::uint32_t color, FontRegistry& registry,
                                               PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The bound is tested before the lookup, so a slot past the view becomes a null record and ends
  // in the wrong-kind refusal below.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const auto* designator = record == nullptr ? nullptr : record->get_if<V::Designator>();
  if (designator == nullptr) return std::unexpected(invalid_source_refusal("Designator body source kind differs"));
  if (designator->is_hidden.value || text == "<no parameter>") return {};
  if (utf16_len(text) > kMaxPaintTextUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  return paint_placed_text(slot, view, designator->font_id.value, native_int_point(designator->graphical.location),
                           designator->justification.value, designator->orientation.value,
                           PlacedTextStyle{color, formula_color, false}, text, registry, sink);
}

// The slot indexes source_links directly, so callers must have admitted the view and bounded the
// slot first, as paint_designator_text does. Font, measuring and box failures are reported for an
// empty text too, although it draws nothing.
SourceRenderResult<void> paint_placed_text(Slot slot, const SourceView& view, std::int64_t font_id,
                                           NativeIntPoint location, std::int64_t justification,
                                           std::int64_t orientation, const PlacedTextStyle& style,
                                           std::string_view text, FontRegistry& registry, PaintSink& sink) {
  auto font = registry.realize_font(slot, registry.native_font_identity(font_id));
  if (!font) return platform::forward_error(font);
  // Only the very first character decides: a blank before the "=" leaves the text in its ordinary
  // colour.
  const bool formula = !text.empty() && text.front() == '=';
  paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(formula ? style.formula_color : style.color));
  const paint_ir::SharedPaintSource& source = view.source_links[slot];
  PaintCost cost;
  if (!text.empty()) {
    auto font_cost = registry.paint_font_cost(*font);
    if (!font_cost) return platform::forward_error(font_cost);
    auto full = text_command_cost(text, *font_cost, brush, source, {});
    if (!full) return platform::forward_error(full);
    cost = *full;
  }
  if (auto fits = sink.check_cost_with_optional_bounds(cost, !text.empty()); !fits) return fits;
  const std::u16string units = core::utf8_to_utf16(text);
  auto size = registry.measure_text(slot, *font, units, false);
  if (!size) return platform::forward_error(size);
  // Keeps the low two bits, giving 0 to 3 quarter turns: 5 becomes 1 and -1 becomes 3.
  std::int64_t turns = orientation & 3;
  auto box = justified_text_box(slot, location, *size, justification, turns);
  if (!box) return platform::forward_error(box);
  if (text.empty()) return {};
  // The corner is taken with the turns the box was built with. Making them upright first would
  // pick the corner for another rotation and shift the text.
  const NativeIntPoint corner = rect_anchor_point(*box, turns, style.keep_orientation);
  if (!style.keep_orientation) turns = upright_quarter_turns(turns);
  const TextPoint anchor = text_anchor_point(corner, TextSize{0, size->height}, 8, turns);
  // The brush is moved only here, after the cost was computed from it.
  return emit_text_at(slot, view.frame, *font, turns, anchor, std::string(text), std::move(brush), source, registry,
                      sink);
}

SourceRenderResult<void> paint_constructor_comment(Slot slot, const SourceView& view, std::uint32_t color,
                                                   FontRegistry& registry, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  if (!(slot < view_slot_count(view) && view.document->is_kind(slot, V::Component))) {
    return std::unexpected(invalid_source_refusal("constructor Comment owner differs"));
  }
  // The star is costed and emitted without a source, so it must not sit in a group that has one.
  if (sink.current_group_source()) {
    return std::unexpected(invalid_source_refusal("constructor Comment requires its actual null source boundary"));
  }
  auto font = registry.realize_font(slot, 0);
  if (!font) return platform::forward_error(font);
  paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(color));
  auto font_cost = registry.paint_font_cost(*font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost("*", *font_cost, brush, std::nullopt, {});
  if (!cost) return platform::forward_error(cost);
  if (auto fits = sink.check_cost_with_optional_bounds(*cost, true); !fits) return fits;
  auto size = registry.measure_text(slot, *font, u"*", false);
  if (!size) return platform::forward_error(size);
  auto box = justified_text_box(slot, {0, 0}, *size, 0, 0);
  if (!box) return platform::forward_error(box);
  // The box corners may come in either order, so min finds the left and lower edges. Since y grows
  // upwards, adding the text height gives the top-left corner: a lower edge at 0 and a height of
  // 100 anchor the star at y 100.
  const TextPoint anchor{static_cast<double>(std::min(box->x0, box->x1)),
                         static_cast<double>(std::min(box->y0, box->y1)) + static_cast<double>(size->height)};
  return emit_text_at(slot, view.frame, *font, 0, anchor, "*", std::move(brush), std::nullopt, registry, sink);
}

}  // namespace norvex::schematic
