/*
 * Draws one port: a filled and stroked outline, a shifted shadow beneath it when the port is on a
 * harness, its name with overbars, then hotspot markers and junction dots at both ends. The
 * contact analysis comes first, because the mask of linked ends decides the arrow style and the
 * measured rectangle, and the harness flag decides the colours. Outline, shadow and text are then
 * prepared and their summed cost is checked before any of them is pushed. Failures are passed up
 * as render errors, either for an invalid source or for an appearance that is not supported.
 */
#include "schematic/contact_painters/source_port_native/port_painter.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/utf16.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/contacts/source_contacts/mixed_states.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/source/source_parameter_context/hotspot_marker.hpp"
#include "schematic/contact_painters/source_port_native/port_shapes.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
namespace contacts = source_contacts;

constexpr std::string_view kMeasurementCast = "unqualified_native_port_measurement_cast";
// The endpoint kind that port_ends demands; an endpoint of another kind is refused.
constexpr std::uint8_t kPortEndTag = 2;

// Styles 0 to 3 lie horizontally, 4 and up vertically. The connection bits, text turn,
// justification and end points all depend on this split.
bool vertical(const sch::PortRecord& port) { return port.style.value >= 4; }

// Runs the scalar read only for its verdict: the values are dropped, and a failure is turned into
// a render error.
SourceRenderResult<void> scalars_of(Slot slot, const sch::SchRecord& record) {
  auto read = contacts::read_port_original_scalars(slot, record);
  if (!read) return std::unexpected(source_document::to_source_render_error(std::move(read).error()));
  return {};
}

// The port's two contact ends, end 0 first; InvalidSource with the reason when the slot does not
// hold exactly those two.
SourceRenderResult<std::array<const contacts::PartEndpoint*, 2>> port_ends(std::span<const contacts::PartEndpoint> ends,
                                                                          Slot slot, std::string_view reason) {
  std::array<const contacts::PartEndpoint*, 2> out{};
  if (ends.size() != 2) return refuse_invalid_source(reason);
  for (const contacts::PartEndpoint& end : ends) {
    // The null test catches duplicates: two entries that both say end 0 fail at the second. With
    // the size fixed at two, success therefore means both pointers are set, and callers
    // dereference them without a test.
    if (end.kind != kPortEndTag || end.slot != slot || end.port_end > 1 || out[end.port_end] != nullptr) {
      return refuse_invalid_source(reason);
    }
    out[end.port_end] = &end;
  }
  return out;
}

// Bit 0 is the end at the port's location, where its outline starts, and bit 1 the far end: a
// horizontal port's first contact end is its far one, a vertical port's is at its location.
std::uint8_t connection_bit(const sch::PortRecord& port, std::uint8_t end) {
  // Horizontal: end 0 gives bit 1 (mask value 2) and end 1 gives bit 0 (value 1). Vertical: end 0
  // gives 1 and end 1 gives 2. Both ends linked make 3 either way.
  const std::uint8_t bit = vertical(port) ? end : static_cast<std::uint8_t>(1 - end);
  return static_cast<std::uint8_t>(1u << bit);
}

// Without the mixed analysis: the facts stored with the port's own slot. Each end is either
// open or on a wire whose contact pieces pass through it.
SourceRenderResult<PortConnections> plain_connections(const SourceDocument& document, Slot slot,
                                                      const contacts::SourceContacts& analysis,
                                                      const sch::PortRecord& port) {
  if (document.family_of(slot) != source_document::SourceFamily::Port) {
    return refuse_invalid_source("native Port membership differs");
  }
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != V::Port) return refuse_invalid_source("native Port query kind differs");
  if (auto checked = contacts::check_port_contact_support(slot, *record); !checked) {
    return platform::forward_error(checked);
  }
  auto slot_ends = analysis.part_slot_contacts(slot);
  if (!slot_ends) return platform::forward_error(slot_ends);
  if (slot_ends->size() != 2) return refuse_invalid_source("native Port requires two real pins");
  auto ends = port_ends(*slot_ends, slot, "native Port endpoint facts differ");
  if (!ends) return platform::forward_error(ends);
  PortConnections out;
  for (std::uint8_t e = 0; e < 2; ++e) {
    const contacts::PartEndpoint& end = *(*ends)[e];
    if (end.owner_slot != slot) return refuse_invalid_source("native Port endpoint facts differ");
    const contacts::ContactOwner& owner = end.physical_owner;
    // An end without an owner is open: its bit stays clear, and that is no error.
    if (owner.is_none()) continue;
    // Only wires are accepted as owners here; another kind of link is refused, not drawn as an
    // open end.
    if (owner.kind != contacts::ContactOwner::kWire) {
      return refuse_appearance(slot, "unqualified_native_port_generated_link_context");
    }
    if (!document.is_kind(owner.slot, V::Wire)) return refuse_invalid_source("Port Net owner differs");
    auto pieces = analysis.wire_slot_contacts(owner.slot);
    if (!pieces) return platform::forward_error(pieces);
    if (pieces->empty()) return refuse_invalid_source("Port Net core path is absent");
    bool linked = false;
    for (const contacts::ContactSegment& piece : *pieces) {
      // The analysis naming a wire is not enough: the end's point must lie on one of that wire's
      // pieces. The first hit settles it.
      auto on = contacts::native_point_on_segment(end.x, end.y, piece.from_x, piece.from_y, piece.to_x, piece.to_y, 0);
      if (!on) return platform::forward_error(on);
      if (*on) {
        linked = true;
        break;
      }
    }
    // An end that has an owner but touches none of its pieces is a contradiction, so the port is
    // refused instead of being painted as unconnected.
    if (!linked) return refuse_appearance(slot, "unqualified_native_port_empty_physical_link");
    out.mask = static_cast<std::uint8_t>(out.mask | connection_bit(port, e));
  }
  return out;
}

// With the mixed analysis: an end reaching a harness outside the compile masks makes the port a
// harness port, in the harness's colour.
SourceRenderResult<PortConnections> mixed_connections(const SourceDocument& document, Slot slot,
                                                      const SourceView& view,
                                                      const contacts::SourceContacts& analysis,
                                                      const sch::PortRecord& port) {
  if (auto checked = contacts::check_page_contacts(view, analysis, document); !checked) {
    return platform::forward_error(checked);
  }
  const contacts::MixedContacts& mixed = *analysis.mixed;
  if (!analysis.topology) return refuse_invalid_source("native mixed Port pins are absent");
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != V::Port) return refuse_invalid_source("native Port state receiver differs");
  auto slot_ends = analysis.part_slot_contacts(slot);
  if (!slot_ends) return platform::forward_error(slot_ends);
  auto ends = port_ends(*slot_ends, slot, "native two Port endpoint identities differ");
  if (!ends) return platform::forward_error(ends);
  PortConnections out;
  // A masked port counts as unconnected at both ends and never as a harness port. This comes after
  // the membership checks, so a broken source is still refused when masked.
  if (slot < view.masked.size() && view.masked[slot] == 1) return out;
  std::vector<contacts::ContactRect> rects;
  // Reserving up front turns a failed allocation into a limit error, and the loop below then
  // appends without growing the vector.
  if (!platform::try_reserve(rects, document.mask_rects.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const IntRect& r : document.mask_rects) {
    // Orders the corners, since a mask may be stored from any corner: x0 = 10, x1 = 4 becomes 4 to
    // 10.
    rects.push_back({std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)});
  }
  std::array<std::optional<std::string_view>, 2> types;
  std::array<bool, 2> harness_end{};
  for (std::uint8_t e = 0; e < 2; ++e) {
    const contacts::ContactOwner& owner = (*ends)[e]->physical_owner;
    if (owner.is_none()) continue;
    // The bit is set before the mask and harness tests, so an end whose link lies inside a compile
    // mask still counts as connected and only loses its say in the harness question.
    out.mask = static_cast<std::uint8_t>(out.mask | connection_bit(port, e));
    auto inside = contacts::linked_connections_within_rects(mixed, owner, rects);
    if (!inside) return platform::forward_error(inside);
    if (*inside) continue;
    auto kind = contacts::linked_connection_kind(mixed, owner);
    if (!kind) return platform::forward_error(kind);
    // Kind 2 is the harness case; other kinds leave the port with its own colours.
    if (*kind != 2) continue;
    auto type = contacts::common_linked_harness_type(mixed, document, owner, *slot_ends, rects);
    if (!type) return platform::forward_error(type);
    harness_end[e] = true;
    types[e] = *type;
    // The first harness end alone is asked for the colour. If it has none, harness_color keeps its
    // default and the second end is not consulted, because the flag is already set.
    if (!out.harness) {
      auto source = contacts::linked_harness_source(mixed, document, owner);
      if (!source) return platform::forward_error(source);
      if (*source) out.harness_color = **source;
    }
    out.harness = true;
  }
  // Compared only when both ends reach a harness. Two absent types are equal, but one absent and
  // one present differ and are refused.
  if (harness_end[0] && harness_end[1] && types[0] != types[1]) {
    return refuse_appearance(slot, "unqualified_native_port_type_comparator");
  }
  return out;
}

// An outline in mil units. points may hold more entries than are drawn; count says how many from
// the front are used.
struct MappedOutline {
  paint_ir::PointList points;
  std::size_t count = 0;
};

// Shifts the outline in native units, with wrapping addition, and only then maps it through the
// frame. The fixed arrays make six points the upper limit. The body uses a zero shift, the harness
// shadow a real one.
SourceRenderResult<MappedOutline> map_outline(Slot slot, const NativeShapeFrame& frame, const PortOutline& outline,
                                              std::int32_t dx, std::int32_t dy) {
  std::array<NativeIntPoint, 6> moved{};
  for (std::size_t i = 0; i < outline.count; ++i) {
    moved[i] = {wrapping_add_i32(outline.points[i].x, dx), wrapping_add_i32(outline.points[i].y, dy)};
  }
  auto points = map_native_points(std::span<const NativeIntPoint>(moved.data(), outline.count), frame, slot);
  if (!points) return platform::forward_error(points);
  std::array<MilPair, 6> pairs{};
  for (std::size_t i = 0; i < points->size(); ++i) pairs[i] = {(*points)[i][0], (*points)[i][1]};
  // The count is taken from the mapped points, so it reflects what the frame mapping made of them.
  const std::size_t count = outline_point_count(std::span<const MilPair>(pairs.data(), points->size()));
  return MappedOutline{std::move(*points), count};
}

// A paint with the cost worked out for it, kept together so that the cost checked in the total is
// the one handed to the sink on pushing.
struct Figure {
  paint_ir::FilledPaint paint;
  PaintCost cost;
};

// The count must be the one of the outline later pushed with this figure, or the cost would not
// match the command.
SourceRenderResult<Figure> figure(std::size_t count, paint_ir::FilledPaint paint, const PaintSink& sink) {
  auto cost = polygons_command_cost(count, paint, sink);
  if (!cost) return platform::forward_error(cost);
  return Figure{std::move(paint), *cost};
}

// Copies just the first count points, so one outline can serve both its fill and its stroke. The
// figure is used up by the call.
SourceRenderResult<void> push_figure(const MappedOutline& outline, Figure figure, PaintSink& sink) {
  paint_ir::PointList points(outline.points.begin(), outline.points.begin() + static_cast<std::ptrdiff_t>(outline.count));
  paint_ir::DrawPolygons command{{std::move(points)}, std::move(figure.paint), sink.current_group_source()};
  return sink.push_drawing_command(paint_ir::PaintCommand{std::move(command), {}}, figure.cost);
}

// The name without its backslashes, in reserved buffers.
SourceRenderResult<std::u16string> without_backslashes(std::u16string_view raw) {
  // The raw length is an upper bound for the result, so the appends below do not reallocate.
  std::u16string out;
  if (!platform::try_reserve(out, raw.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const char16_t u : raw) {
    if (u != u'\\') out.push_back(u);
  }
  return out;
}

}  // namespace

// When masked, the port's own colours are ignored: outline and fill share one colour, black dimmed
// against the sheet's area, and the text is black dimmed against that result, since the name
// stands on the fill and not on the sheet.
PortColors port_colors(std::uint32_t color, std::uint32_t area_color, std::uint32_t text_color, bool masked,
                       std::uint32_t sheet_area_color) {
  if (!masked) return {color, area_color, text_color};
  const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, sheet_area_color);
  return {dimmed, dimmed, source_document::mask_dimmed_color(true, 0, dimmed)};
}

// Chooses the analysis: the mixed one when the view's contacts carry it, otherwise the plain one,
// which never reports a harness. A view without contacts is refused.
SourceRenderResult<PortConnections> port_connections(const SourceDocument& document, Slot slot,
                                                     const SourceView& view) {
  const sch::SchRecord* record = document.record(slot);
  const auto* port = record == nullptr ? nullptr : record->get_if<V::Port>();
  if (port == nullptr) return refuse_invalid_source("Port source differs");
  if (view.contacts == nullptr) return refuse_invalid_source("native Port requires two real pins");
  if (view.contacts->mixed) return mixed_connections(document, slot, view, *view.contacts, *port);
  return plain_connections(document, slot, *view.contacts, *port);
}

// Everything up to the opening of the group leaves the sink untouched, so an unreadable port or
// failed contact lookup adds nothing to it.
SourceRenderResult<void> paint_native_port(const SourceDocument& document, Slot slot, const SourceView& view,
                                           FontRegistry& fonts, PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  const auto* port = record == nullptr ? nullptr : record->get_if<V::Port>();
  if (port == nullptr) return refuse_invalid_source("Port source differs");
  auto sheet_area = sheet_area_color(document);
  if (!sheet_area) return platform::forward_error(sheet_area);
  // A slot past the end of the masked list counts as unmasked.
  const bool masked = slot < view.masked.size() && view.masked[slot] == 1;
  // A missing outline or area colour is taken as 0, black.
  PortColors colors = port_colors(port->graphical.color.value.value_or(0), port->graphical.area_color.value.value_or(0),
                                  static_cast<std::uint32_t>(port->text_color.value), masked, *sheet_area);

  auto connections = port_connections(document, slot, view);
  if (!connections) return platform::forward_error(connections);
  // The harness replaces the fill and outline only; the name keeps the text colour chosen above.
  if (connections->harness) {
    // Harness ports take the light harness colour as fill and the dark one as outline.
    const PortHarnessColors harness = port_harness_colors(connections->harness_color);
    colors.fill = source_document::mask_dimmed_color(masked, harness.light, *sheet_area);
    colors.outline = source_document::mask_dimmed_color(masked, harness.dark, *sheet_area);
  }

  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::Port)) return refuse_invalid_source("Port leaf source differs");
  // Only a port owned directly by the view's root sheet, with no native font flag and no children,
  // can be painted here. A slot past the children table counts as childless, but one past the
  // owners table counts as not owned.
  const bool owned_here = slot < document.owners.size() && document.owners[slot].is(view.root) &&
                          document.is_kind(view.root, V::Sheet) && view.native_font_flag == 0 &&
                          (slot >= document.children.size() || document.children[slot].empty());
  if (!owned_here) return refuse_appearance(slot, "unqualified_native_port_owner_context");
  if (auto ok = scalars_of(slot, *record); !ok) return platform::forward_error(ok);

  // Text and font.
  const std::u16string raw = core::utf8_to_utf16(port->name.value.view());
  // The limit applies to the raw name, backslashes included.
  if (raw.size() > 4000000) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"utf16_unit_limit"}});
  // Must be read from the raw name: the display form has lost the backslashes that mark the
  // overbars.
  const bool bars = raw.find(u'\\') != std::u16string::npos;
  auto display = without_backslashes(raw);
  if (!display) return platform::forward_error(display);
  const std::uint8_t style = static_cast<std::uint8_t>(port->style.value);
  PortArrowContext arrows;
  // The same mask goes into the arrow style here and into the rectangle measurement below, so both
  // see the same linked ends.
  arrows.connected_ends = connections->mask;
  arrows.harness = connections->harness;
  auto resolved = resolve_port_arrow_style(slot, port->io_type.value, style, arrows);
  if (!resolved) return platform::forward_error(resolved);
  auto font = fonts.realize_font(slot, fonts.native_font_identity(port->font_id.value));
  if (!font) return platform::forward_error(font);
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(colors.text));
  const std::string shown = core::utf16_to_utf8(*display);
  PaintCost text_cost;
  // An empty name, or one made only of backslashes, leaves the text cost at its default and draws
  // no text later.
  if (!shown.empty()) {
    auto font_cost = fonts.paint_font_cost(*font);
    if (!font_cost) return platform::forward_error(font_cost);
    auto cost = text_command_cost(shown, *font_cost, brush, view.source_links[slot], {});
    if (!cost) return platform::forward_error(cost);
    text_cost = *cost;
  }
  {
    // Tests the text on its own before any outline work, using a copy so that text_cost enters the
    // total as it was computed.
    PaintCost checked = text_cost;
    if (auto fits = sink.check_cost_with_optional_bounds(checked, !shown.empty()); !fits) {
      return platform::forward_error(fits);
    }
  }

  // Outline.
  auto rect = measure_port_rect(slot, *port, connections->mask, *font, fonts);
  if (!rect) return platform::forward_error(rect);
  // The resolved arrow style and the measured rectangle together fix the corners; body and shadow
  // are both mapped from this one outline.
  const PortOutline outline = port_outline_points(style, *resolved, *rect);
  auto body = map_outline(slot, view.frame, outline, 0, 0);
  if (!body) return platform::forward_error(body);
  auto stroke = class_pen_stroke(slot, view.frame, native_color_to_rgba_hex(colors.outline), port->border_width.value, 0);
  if (!stroke) return platform::forward_error(stroke);
  auto fill = figure(body->count, paint_ir::PolygonFill{solid_brush(native_color_to_rgba_hex(colors.fill)),
                                                        paint_ir::PaintFillRule::Alternate},
                     sink);
  if (!fill) return platform::forward_error(fill);
  // Fill and edge are separate commands over the same points, each with its own cost.
  auto edge = figure(body->count, paint_ir::StrokePaint{std::move(*stroke)}, sink);
  if (!edge) return platform::forward_error(edge);

  // These three are set together or not at all, which is why testing shadow alone is enough before
  // the two figures are dereferenced.
  std::optional<MappedOutline> shadow;
  std::optional<Figure> shadow_fill, shadow_edge;
  if (connections->harness) {
    // The shift is applied in native units before mapping: 50000 in x and -100000 in y.
    auto moved = map_outline(slot, view.frame, outline, 50000, -100000);
    if (!moved) return platform::forward_error(moved);
    shadow = std::move(*moved);
    // Both shadow paints start from the body's fill colour, not from its outline colour.
    const std::uint32_t toward = masked ? source_document::mask_dimmed_color(true, 0, *sheet_area) : 0;
    auto under = figure(shadow->count,
                        paint_ir::PolygonFill{solid_brush(port_translucent_color_text(colors.fill, toward, 100)),
                                              paint_ir::PaintFillRule::Alternate},
                        sink);
    if (!under) return platform::forward_error(under);
    auto line = class_pen_stroke(slot, view.frame, port_translucent_color_text(colors.fill, toward, 80), 0, 0);
    if (!line) return platform::forward_error(line);
    auto rim = figure(shadow->count, paint_ir::StrokePaint{std::move(*line)}, sink);
    if (!rim) return platform::forward_error(rim);
    shadow_fill = std::move(*under);
    shadow_edge = std::move(*rim);
  }

  // Text placement.
  auto size = fonts.native_font_size(*font);
  if (!size) return platform::forward_error(size);
  // Converting a double outside the 32-bit range, or a NaN, to an integer is undefined in C++, so
  // it is refused first. The upper bound is exclusive because 2147483648 is one more than the
  // largest value.
  if (!(std::isfinite(*size) && *size >= -2147483648.0 && *size < 2147483648.0)) {
    return refuse_appearance(slot, "unqualified_native_port_font_size_cast");
  }
  // Truncates twice: a size of 13.9 becomes 13, and its half 6.
  const std::int32_t half = static_cast<std::int32_t>(*size) / 2;
  const NativeIntPoint anchor = port_text_anchor(port->alignment.value, style, half, *rect);
  const bool turned = vertical(*port);
  // 6 stands for alignments other than 1 and 2. Those two take 0 and 2 on a horizontal port and
  // swap them on a vertical one, whose text is turned by a quarter: alignment 1 is 0 when
  // horizontal, 2 when vertical.
  std::uint16_t justification = 6;
  if (port->alignment.value == 1) justification = turned ? 2 : 0;
  if (port->alignment.value == 2) justification = turned ? 0 : 2;
  const std::int64_t quarter_turns = turned ? 1 : 0;

  // Every command's cost, checked once.
  PaintCost total = text_cost;
  // Adds one figure's cost to the running total, which starts at the text's cost, and passes on a
  // failed addition.
  const auto add = [&total](const PaintCost& cost) -> SourceRenderResult<void> {
    auto sum = add_paint_cost(total, cost);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
    return {};
  };
  if (shadow_fill) {
    if (auto added = add(shadow_fill->cost); !added) return platform::forward_error(added);
  }
  if (shadow_edge) {
    if (auto added = add(shadow_edge->cost); !added) return platform::forward_error(added);
  }
  if (auto added = add(fill->cost); !added) return platform::forward_error(added);
  if (auto added = add(edge->cost); !added) return platform::forward_error(added);
  // Last gate before drawing: a total that does not fit stops the port before its outline or text
  // is pushed. Overbars, markers and dots are not in this sum; their calls receive the sink
  // themselves.
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return platform::forward_error(fits);

  // Later commands cover earlier ones, so the shadow goes first, then the body, and within each
  // the fill before its edge.
  if (shadow) {
    if (auto pushed = push_figure(*shadow, std::move(*shadow_fill), sink); !pushed) {
      return platform::forward_error(pushed);
    }
    if (auto pushed = push_figure(*shadow, std::move(*shadow_edge), sink); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  if (auto pushed = push_figure(*body, std::move(*fill), sink); !pushed) return platform::forward_error(pushed);
  if (auto pushed = push_figure(*body, std::move(*edge), sink); !pushed) return platform::forward_error(pushed);
  if (!shown.empty()) {
    if (bars) {
      // Needs both forms of the name: the raw one says which characters carry a bar, the display
      // one is what is shown. The bars go in before the text and share its anchor, justification
      // and turn.
      if (auto drawn =
              emit_text_overbars(slot, view.frame, *font, colors.text, raw, *display,
                                 OverbarPlacement{quarter_turns, anchor, justification}, kMeasurementCast, fonts, sink);
          !drawn) {
        return platform::forward_error(drawn);
      }
    }
    const std::u16string_view measured =
        std::u16string_view(*display).substr(0, std::min(display->size(), FontRegistry::kMaxMeasuredUnits));
    // At most kMaxMeasuredUnits units are measured, but the full name is drawn. For a longer name,
    // the position therefore follows from the extent of its beginning.
    auto extent = fonts.measure_text(slot, *font, measured, false);
    if (!extent) return platform::forward_error(extent);
    const TextPoint at = text_anchor_point(anchor, *extent, justification, quarter_turns);
    if (auto drawn = emit_text_at(slot, view.frame, *font, quarter_turns, at, shown, brush, view.source_links[slot],
                                  fonts, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
  }

  // Markers and dots at the two ends, the first contact end first.
  const std::array<NativeIntPoint, 2> ends =
      turned ? std::array<NativeIntPoint, 2>{NativeIntPoint{rect->x, rect->y},
                                             NativeIntPoint{rect->x, wrapping_add_i32(rect->y, rect->length)}}
             : std::array<NativeIntPoint, 2>{NativeIntPoint{wrapping_add_i32(rect->x, rect->length), rect->y},
                                             NativeIntPoint{rect->x, rect->y}};
  const PageJunctionSettings settings = page_junction_settings(document);
  if (settings.draw_hotspots) {
    // The order matches the contact ends. A horizontal port at x = 100 with length 40 starts at
    // 140 and then takes 100; a vertical one at y = 100 starts at 100 and then takes 140.
    for (const NativeIntPoint& end : ends) {
      if (auto drawn = source_parameter_context::emit_hotspot_marker(slot, end, view, sink); !drawn) {
        return platform::forward_error(drawn);
      }
    }
  }
  // Dots are tried at both ends whatever the hotspot setting, and come after both markers.
  for (const NativeIntPoint& end : ends) {
    if (auto drawn = paint_contact_dots_at(slot, view, end, settings.style, sink); !drawn) {
      return platform::forward_error(drawn);
    }
  }
  // Closes the port's group; an error return after the opening does not get here and leaves the
  // group open.
  return sink.end_group();
}

}  // namespace norvex::schematic
