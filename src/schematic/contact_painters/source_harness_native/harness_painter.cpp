/*
 * Draws a harness connector together with its entries and its type label. paint_native_harness is
 * the way in: it opens the connector's group, prepares the body and brace as costed commands,
 * checks their sum against the sink and then pushes them. Each entry and the type label follow
 * inside that group, each in a group of its own. The order of drawing is body, brace, connector
 * hotspots, entries, type label, so later parts lie over earlier ones. An error from a step ends
 * the whole connector and is forwarded to the caller.
 */
#include "schematic/contact_painters/source_harness_native/harness_painter.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/painters/source_harness_import/harness_connectors.hpp"
#include "schematic/painters/source_harness_import/harness_outline_pen.hpp"
#include "schematic/painters/source_harness_import/harness_type_label.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

constexpr std::string_view kHarnessOwnerContext = "unqualified_native_harness_owner_context";
constexpr std::int32_t kEntryTextGap = 500000;  // 50 mil between an entry's attach point and its name
constexpr double kEntryDotRadius = 100000;      // a dot of 20 mil across

// A slot past the end of the list counts as unmasked, and a nonzero entry of another value than 1
// also masks.
bool harness_masked(const SourceView& view, Slot slot) { return slot < view.masked.size() && view.masked[slot] != 0; }

// The sheet colour halfway to grey: what compile-masked harness parts are drawn in.
std::uint32_t harness_masked_sheet_color(std::uint32_t sheet_area) {
  return source_document::mask_dimmed_color(true, 0, sheet_area);
}

// One command with its cost, built before anything of the run is pushed.
struct PreparedHarnessCommand {
  paint_ir::PaintCommand command;
  PaintCost cost;
};

// The total is written after the addition has succeeded, so a failed sum leaves it as it was.
SourceRenderResult<void> add_harness_cost(PaintCost& total, const PaintCost& cost) {
  auto sum = add_paint_cost(total, cost);
  if (!sum) return platform::forward_error(sum);
  total = *sum;
  return {};
}

// The body's two polygons and the brace's four arcs and two stems, in drawing order.
SourceRenderResult<std::vector<PreparedHarnessCommand>> connector_commands(Slot slot, const SourceView& view,
                                                             const HarnessConnectorGeometry& g,
                                                             std::int64_t line_width, std::uint32_t border,
                                                             std::uint32_t body, const PaintSink& sink) {
  // Edge is the length along the side that carries the connection and depth the extent away from
  // it. A connector 300 wide and 100 high has edge 100 and depth 300 on side 0, but edge 300 and
  // depth 100 on side 2.
  const std::int32_t edge = g.side <= 1 ? g.height : g.width;
  const std::int32_t depth = g.side <= 1 ? g.width : g.height;
  auto points = harness_body_points(g.side, {g.connection_x, g.connection_y}, g.primary, edge, depth, g.brace_radius);
  if (!points) return platform::forward_error(points);
  auto mapped = map_native_points(std::span<const NativeIntPoint>(*points), view.frame, slot);
  if (!mapped) return platform::forward_error(mapped);

  // The polygon's outline uses the body's translucent colour too; the border colour goes to the
  // brace alone.
  const std::string body_text = harness_body_color_text(body);
  auto outline = class_pen_stroke(slot, view.frame, body_text, 0, 0);
  if (!outline) return platform::forward_error(outline);
  auto pen = harness_outline_pen(slot, view.frame, native_color_to_rgba_hex(border), line_width);
  if (!pen) return platform::forward_error(pen);

  std::vector<PreparedHarnessCommand> out;
  // Room for the whole run: two polygons, four arcs and two stems.
  core::reserve_bounded(out, 8);
  // Copies the mapped points rather than moving them, because the fill and the outline are both
  // made from the same list. The cost is taken before the paint is moved into the command.
  const auto polygon = [&](paint_ir::FilledPaint paint) -> SourceRenderResult<void> {
    auto cost = polygons_command_cost(mapped->size(), paint, sink);
    if (!cost) return platform::forward_error(cost);
    out.push_back({paint_ir::PaintCommand{paint_ir::DrawPolygons{{*mapped}, std::move(paint), sink.current_group_source()},
                                          {}},
                   *cost});
    return {};
  };
  if (auto ok = polygon(paint_ir::PolygonFill{solid_brush(body_text), paint_ir::PaintFillRule::Alternate}); !ok) {
    return platform::forward_error(ok);
  }
  if (auto ok = polygon(paint_ir::StrokePaint{*outline}); !ok) return platform::forward_error(ok);

  // Arcs and stems share one pen, so the cost of its style is worked out once and reused for each
  // of them.
  auto style = stroke_cost(*pen);
  if (!style) return platform::forward_error(style);
  const HarnessBrace brace =
      harness_connector_brace(g.side, g.x, g.y, g.width, g.height, g.primary, g.brace_radius);
  // The radius is widened to 64 bits before doubling, so a large value cannot overflow. The mapped
  // result serves as both width and height, which makes each arc part of a circle.
  auto diameter = view.frame.map_pen_width(slot, static_cast<std::int64_t>(g.brace_radius) * 2);
  if (!diameter) return platform::forward_error(diameter);
  // Each arc sweeps a quarter circle from its own start angle; the geometry supplies centres and
  // start angles, never a sweep.
  for (const HarnessBraceArc& arc : brace.arcs) {
    auto cost = draw_arc_cost(*style, sink.current_group_source(), {});
    if (!cost) return platform::forward_error(cost);
    auto centre = view.frame.map_point_mil(slot, arc.centre.x, arc.centre.y);
    if (!centre) return platform::forward_error(centre);
    out.push_back({paint_ir::PaintCommand{paint_ir::DrawArc{{centre->x, centre->y},
                                                            diameter->transformed_width_mil,
                                                            diameter->transformed_width_mil,
                                                            static_cast<double>(arc.start_degrees),
                                                            90.0,
                                                            *pen,
                                                            sink.current_group_source()},
                                          {}},
                   *cost});
  }
  for (const HarnessBraceStem& stem : brace.stems) {
    auto cost = draw_lines_cost(2, *style, sink.current_group_source(), {});
    if (!cost) return platform::forward_error(cost);
    const std::array<NativeIntPoint, 2> ends{stem.from, stem.to};
    auto line = map_native_points(std::span<const NativeIntPoint>(ends), view.frame, slot);
    if (!line) return platform::forward_error(line);
    out.push_back({paint_ir::PaintCommand{paint_ir::DrawLines{std::move(*line), *pen, sink.current_group_source()}, {}},
                   *cost});
  }
  return out;
}

// The start point together with the flags and the turns that text_anchor_point needs to place the
// measured text.
struct HarnessEntryText {
  NativeIntPoint start;
  std::uint16_t flags = 0;
  std::int64_t quarter_turns = 0;
};

// Where an entry's name starts, by the edge the entry sits on: it runs away from the edge into
// the body, vertically on the top and bottom edges.
HarnessEntryText entry_text_start(const HarnessEntryPlacement& e, std::int32_t half) {
  const auto at = [](std::int32_t x, std::int32_t y) { return NativeIntPoint{x, y}; };
  HarnessEntryText out;
  NativeIntPoint& start = out.start;
  // Half the text height centres the name across its direction, and the gap moves it along that
  // direction. With half at 500000 and an entry at (0, 0), side 0 starts at (500000, -500000) and
  // side 3 at (500000, 500000). Flags are 8 where the gap is added and 10 where it is subtracted.
  // Sums wrap at 32 bits instead of overflowing.
  switch (e.side) {
    case 0: start = at(wrapping_add_i32(e.x, kEntryTextGap), wrapping_sub_i32(e.y, half)); out.flags = 8; break;
    case 1: start = at(wrapping_sub_i32(e.x, kEntryTextGap), wrapping_sub_i32(e.y, half)); out.flags = 10; break;
    case 2:
      start = at(wrapping_add_i32(e.x, half), wrapping_sub_i32(e.y, kEntryTextGap));
      out.flags = 10;
      out.quarter_turns = 1;
      break;
    default:
      start = at(wrapping_add_i32(e.x, half), wrapping_add_i32(e.y, kEntryTextGap));
      out.flags = 8;
      out.quarter_turns = 1;
      break;
  }
  return out;
}

// Draws one entry in its own group: a filled dot, its rim, then the name and the hotspots. The
// font, the name's cost and its extent are settled before the dot is emitted, so a failure in one
// of them adds no drawing command for this entry.
SourceRenderResult<void> paint_entry(const SourceDocument& document, Slot e, const SourceView& view,
                                     std::uint32_t sheet_area, FontRegistry& fonts, PaintSink& sink) {
  auto placement = native_harness_entry_owner(e, document);
  if (!placement) return platform::forward_error(placement);
  const sch::HarnessEntry& entry = *placement->record;
  // A masked entry is dimmed twice: the sheet colour already dimmed for the connector is dimmed
  // again. Its dot and name therefore go one step further towards grey than the masked body around
  // them.
  const std::uint32_t color = harness_masked(view, e) ? source_document::mask_dimmed_color(true, 0, harness_masked_sheet_color(sheet_area))
                                              : static_cast<std::uint32_t>(entry.text_color.value);
  if (auto opened = begin_source_group(e, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  if (entry.text_style == sch::HarnessTextStyle::Prefix) {
    return refuse_appearance(e, "unimplemented_native_harness_entry_bus_prefix");
  }
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(e, V::HarnessEntry)) return refuse_invalid_source("HarnessEntry source differs");
  // A slot beyond the owners list yields an empty OptionalSlot, which the presence test below then
  // refuses. The owner must be a connector within the view, and the entry must have no children.
  const auto owner = e < document.index.owners.size() ? document.index.owners[e] : source_document::OptionalSlot{};
  if (!owner.present || owner.slot >= view_slot_count(view) || !document.is_kind(owner.slot, V::HarnessConnector) ||
      !document.index.childless(e)) {
    return refuse_appearance(e, kHarnessOwnerContext);
  }
  const std::string_view name = entry.name.value.view();
  // Counted in UTF-16 units, not bytes, and a name of exactly the limit is already refused.
  if (core::utf16_length(name) >= kMaxPaintTextUnits) return refuse_limit("utf16_unit_limit");

  const std::int64_t font_id = entry.text_font_id.value;
  // FontID 0 stands for no stored font and takes the first registered identity, so the registry
  // must hold at least one.
  const FontIdentityId identity = font_id != 0 ? fonts.native_font_identity(font_id) : fonts.registered_identities().front();
  auto font = fonts.realize_font(e, identity);
  if (!font) return platform::forward_error(font);
  // Asked just for its failure; whether the font is vertical makes no difference here.
  if (auto vertical = fonts.font_is_vertical(*font); !vertical) return platform::forward_error(vertical);
  const std::string color_text = native_color_to_rgba_hex(color);
  const paint_ir::Brush brush = solid_brush(color_text);
  const paint_ir::SharedPaintSource& source = view.source_links[e];

  // A backslash in the name marks negation. Such a name gets no text cost and is refused further
  // down, after the dot has been emitted.
  const bool negated = name.find('\\') != std::string_view::npos;
  std::optional<PaintCost> text_cost;
  if (!name.empty() && !negated) {
    auto font_cost = fonts.paint_font_cost(*font);
    if (!font_cost) return platform::forward_error(font_cost);
    auto cost = text_command_cost(name, *font_cost, brush, source, {});
    if (!cost) return platform::forward_error(cost);
    // The check works on a copy, so text_cost keeps the figure as computed. Checking here turns
    // away a name that does not fit before the dot is emitted.
    PaintCost checked = *cost;
    if (auto fits = sink.check_cost_with_bounds(checked); !fits) return platform::forward_error(fits);
    text_cost = *cost;
  }
  const std::u16string units = core::utf8_to_utf16(name);
  // Measuring stops at the registry's unit limit, while the drawing below still gets the complete
  // name.
  const std::u16string_view measured =
      std::u16string_view(units).substr(0, std::min(units.size(), FontRegistry::kMaxMeasuredUnits));
  auto extent = fonts.measure_text(e, *font, measured, false);
  if (!extent) return platform::forward_error(extent);
  const double height = extent->height;
  // Casting a double outside the 32-bit range, or a NaN, is undefined in C++, so such a height is
  // refused first. The upper bound is exclusive because 2147483648 itself does not fit.
  if (!std::isfinite(height) || height < -2147483648.0 || height >= 2147483648.0) {
    return refuse_appearance(e, "unqualified_harness_entry_height_cast");
  }
  std::int32_t n = static_cast<std::int32_t>(height);
  // Sets a floor for the height used in centring: 640000 becomes 1000000 and gives a half of
  // 500000, while 1400000 stays and gives 700000.
  if (n < 1000001) n = 1000000;
  const HarnessEntryText text = entry_text_start(*placement, n / 2);

  auto dot = view.frame.map_rounded_rect(e, placement->x, placement->y, kEntryDotRadius, kEntryDotRadius,
                                         kEntryDotRadius, kEntryDotRadius);
  if (!dot) return platform::forward_error(dot);
  auto rim = class_pen_stroke(e, view.frame, color_text, 0, 0);
  if (!rim) return platform::forward_error(rim);
  // Fill first, then the rim over it, both from the same mapped shape and in the same colour.
  if (auto drawn = emit_native_rounded_rect(sink, *dot, paint_ir::FillPaint{brush}); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = emit_native_rounded_rect(sink, *dot, paint_ir::StrokePaint{std::move(*rim)}); !drawn) {
    return platform::forward_error(drawn);
  }
  if (negated) return refuse_appearance(e, "unimplemented_harness_entry_negation");

  if (!name.empty()) {
    // Checked a second time because the dot's two commands have entered the sink since the first
    // check. The value is present whenever this point is reached, as negated names have returned
    // and empty ones are excluded.
    if (text_cost) {
      PaintCost checked = *text_cost;
      if (auto fits = sink.check_cost_with_bounds(checked); !fits) return platform::forward_error(fits);
    }
    // Uses the measured extent itself, not the height raised to the floor above, which went into
    // the start point alone.
    const TextPoint anchor = text_anchor_point(text.start, *extent, text.flags, text.quarter_turns);
    if (auto drawn = emit_text_at(e, view.frame, *font, text.quarter_turns, anchor, std::string(name), brush, source,
                                  fonts, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
  }
  if (auto drawn = paint_mixed_hotspots(document, e, view, false, sink); !drawn) return platform::forward_error(drawn);
  return sink.end_group();
}

// The registry a type label's box is laid out in: the page's standard-frame one, shared by all
// its labels. A registry made for one label holds only the table's fonts, so the shared one gives
// the same identity while the FontID names a font of the table and it can still register one;
// otherwise, or for another table, the label gets one of its own in `fresh`.
FontRegistry& type_layout_registry(FontRegistry& page, const sch::schdoc::SchDocument& source, std::int64_t font_id,
                                   std::optional<FontRegistry>& fresh) {
  // The id is a local copy, so a value out of range falls back to 1 for this choice alone; the
  // caller still looks up its font with the stored id.
  if (font_id < 1 || font_id > static_cast<std::int64_t>(FontRegistry::kMaxRegisteredIdentities)) font_id = 1;
  // Compares addresses, so an equal copy of the table does not count. Ids start at 1, hence an id
  // equal to the table's size is still inside it.
  if (&page.font_table() == &source.fonts && static_cast<std::uint64_t>(font_id) <= source.fonts.fonts.size()) {
    FontRegistry& shared = page.standard_frame_layout();
    // Strictly below the maximum, which leaves room for the one identity this label may have to
    // register.
    if (shared.registered_identities().size() < FontRegistry::kMaxRegisteredIdentities) return shared;
  }
  // The returned reference points into the caller's optional, which has to live as long as the
  // registry is used.
  return fresh.emplace(FontRegistry::with_native_frame(source.fonts));
}

// Finds the connector's type label, measures it to get its box, and draws it in a group of its
// own. Formula text, a missing source and failures of layout are reported before that group is
// opened.
SourceRenderResult<void> paint_type(const SourceDocument& document, Slot connector, const SourceView& view,
                                    std::uint32_t sheet_area, FontRegistry& fonts, PaintSink& sink) {
  auto bound = native_harness_type_of(connector, document);
  if (!bound) return platform::forward_error(bound);
  const Slot t = bound->slot;
  const sch::TextItemRecord& type = *bound->record;
  const std::string_view text = type.text.value.view();
  if (text.starts_with('=')) return refuse_appearance(t, "unqualified_native_harness_type_formula");
  // Orientations above 3 count as 3, so 5 is laid out like 3, at 270 degrees.
  const std::int64_t turns = std::min<std::int64_t>(type.orientation.value, 3);
  if (view.source == nullptr) return refuse_invalid_source("HarnessType source differs");

  // Declared ahead of the reference below, which may point to the registry built inside it.
  std::optional<FontRegistry> fresh_layout;
  // The label's box is laid out in the standard sheet frame, apart from the page's registry;
  // the drawing itself realizes its font in the page's registry.
  FontRegistry& layout = type_layout_registry(fonts, *view.source, type.font_id.value, fresh_layout);
  // Here the layout font is realized for the turned text, at 90 degrees a turn, so the extent
  // measured next belongs to that rotation.
  auto font = layout.realize_normalized_font(t, layout.native_font_identity(type.font_id.value), turns * 90);
  if (!font) return platform::forward_error(font);
  const std::u16string units = core::utf8_to_utf16(text);
  const std::u16string_view measured =
      std::u16string_view(units).substr(0, std::min(units.size(), FontRegistry::kMaxMeasuredUnits));
  auto extent = layout.measure_text(t, *font, measured, false);
  if (!extent) return platform::forward_error(extent);
  auto box = justified_text_box(t, native_int_point(type.location), *extent, type.justification.value, turns);
  if (!box) return platform::forward_error(box);

  if (auto opened = begin_source_group(t, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  HarnessTypeLabel label;
  label.anchor_corner = label.quarter_turns = static_cast<std::uint64_t>(turns);
  label.text = text;
  label.font_id = type.font_id.value;
  label.anchor_box = *box;
  // Dimmed once from the sheet colour, unlike an entry's name, which is dimmed twice.
  label.color = source_document::mask_dimmed_color(harness_masked(view, t), static_cast<std::uint32_t>(type.color.value),
                                                   sheet_area);
  label.formula_color = 0x808080;
  label.hidden = type.is_hidden.value;
  label.vertical_anchor = true;
  label.skip_formula = false;
  if (auto drawn = paint_harness_type_label(t, view, label, fonts, sink); !drawn) return platform::forward_error(drawn);
  if (auto drawn = paint_mixed_hotspots(document, t, view, false, sink); !drawn) return platform::forward_error(drawn);
  return sink.end_group();
}

}  // namespace

// Replaces the last two hex digits, the alpha, with 7d, which is 125 of 255 or about half. A
// colour of 0x112233 reads #332211ff and becomes #3322117d.
std::string harness_body_color_text(std::uint32_t area_color) {
  std::string text = native_color_to_rgba_hex(area_color);
  text.replace(text.size() - 2, 2, "7d");
  return text;
}

// Builds the outline as for side 0, with the body reaching towards larger x from the connection,
// and then turns or mirrors it for the other sides. The edge runs from primary above the
// connection down by its full length, and the notch points at the connection's height.
SourceRenderResult<std::array<NativeIntPoint, 15>> harness_body_points(std::uint8_t side, NativeIntPoint connection,
                                                                       std::int32_t primary, std::int32_t edge,
                                                                       std::int32_t depth, std::int32_t h) {
  const auto add = [](std::int64_t a, std::int64_t b) { return wrapping_add_i32(a, b); };
  const auto sub = [](std::int64_t a, std::int64_t b) { return wrapping_sub_i32(a, b); };
  const std::int32_t r = connection.x;
  const std::int32_t s = connection.y;
  const std::int32_t top = add(s, primary);
  const std::int32_t bottom = sub(top, edge);
  // These fractions multiply before dividing to lose less to integer division: for h of 10, 9/8
  // gives 90 / 8 = 11, where dividing first would give 9.
  const std::int32_t h2 = wrapping_mul_i32(h, 2);
  const std::int32_t h3_2 = wrapping_mul_i32(h, 3) / 2;
  const std::int32_t h9_8 = wrapping_mul_i32(h, 9) / 8;
  const std::int32_t h3_4 = wrapping_mul_i32(h, 3) / 4;
  // Runs from the far top corner along the braced edge to the far bottom corner; closing the
  // polygon supplies the far side. With the connection at (0, 0), primary 200, edge 400, depth
  // 1000 and h 80, it starts (1000, 200), (160, 200), (120, 190), reaches the notch tip at (20, 0)
  // and ends at (1000, -200).
  std::array<NativeIntPoint, 15> p{{
      {add(r, depth), top},
      {add(r, h2), top},
      {add(r, h3_2), sub(top, h / 8)},
      {add(r, h9_8), sub(top, h / 2)},
      {add(r, h), sub(top, h)},
      {add(r, h), add(s, h3_4)},
      {add(r, h3_4), add(s, h / 3)},
      {add(r, h / 4), s},
      {add(r, h3_4), sub(s, h / 3)},
      {add(r, h), sub(s, h3_4)},
      {add(r, h), add(bottom, h)},
      {add(r, h9_8), add(bottom, h / 2)},
      {add(r, h3_2), add(bottom, h / 8)},
      {add(r, h2), bottom},
      {add(r, depth), bottom},
  }};
  // Sides 2 and 3 are the horizontal edges, so the outline is turned a quarter about the
  // connection point, which itself stays in place.
  if (side == 2 || side == 3) {
    const auto turn = rotation_about_point(connection, side == 2 ? 270.0 : 90.0);
    if (!turn) return refuse_geometry("HarnessConnector matrix differs");
    for (NativeIntPoint& point : p) {
      const auto turned = transform_native_point(*turn, point);
      if (!turned) return refuse_geometry("HarnessConnector point differs");
      point = *turned;
    }
  }
  // Mirrors across the vertical line through the connection: with r at 100, an x of 130 becomes
  // 70. Side 1 needs this alone, while side 2 needs it after the turn; in the other order its body
  // would fall on the opposite side of the connection.
  if (side == 1 || side == 2) {
    for (NativeIntPoint& point : p) point.x = sub(wrapping_mul_i32(r, 2), point.x);
  }
  return p;
}

// Checks the connector, draws its own parts, then hands its children to paint_entry and its label
// to paint_type. All of them share the sheet colour read once here, from which masked parts are
// dimmed.
SourceRenderResult<void> paint_native_harness(const SourceDocument& document, Slot slot, const SourceView& view,
                                              FontRegistry& fonts, PaintSink& sink) {
  auto geometry = native_harness_connector_at(slot, document);
  if (!geometry) return platform::forward_error(geometry);
  const sch::HarnessConnector& connector = *geometry->record;
  std::uint32_t border = connector.graphical.color.value.value_or(0);
  std::uint32_t body = connector.graphical.area_color.value.value_or(0);
  auto sheet_area = sheet_area_color(document);
  if (!sheet_area) return platform::forward_error(sheet_area);
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  // The record layer refuses any other side; one outside 0 to 3 here is a broken invariant,
  // reported rather than drawn.
  if (connector.side.value < 0 || connector.side.value > 3) {
    return refuse_invalid_source("stored harness connector side is validated");
  }
  // Stored widths above 3 are drawn as 3.
  const std::int64_t line_width = std::min<std::int64_t>(connector.line_width.value, 3);
  // Masking gives border and body one colour, yet they stay distinct on paper: the body still gets
  // its reduced alpha when the commands are built.
  if (harness_masked(view, slot)) border = body = harness_masked_sheet_color(*sheet_area);
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::HarnessConnector)) {
    return refuse_invalid_source("HarnessConnector source differs");
  }
  // Accepts a connector owned directly by the view's root Sheet and drawn with a native_font_flag
  // of 0. The owners list is measured before it is indexed.
  const bool owned_here = slot < document.index.owners.size() && document.index.owners[slot].is(view.root) &&
                          document.is_kind(view.root, V::Sheet) && view.native_font_flag == 0;
  if (!owned_here) return refuse_appearance(slot, kHarnessOwnerContext);

  auto commands = connector_commands(slot, view, *geometry, line_width, border, body, sink);
  if (!commands) return platform::forward_error(commands);
  // The costs are summed and checked as one run before the first push, so a connector that does
  // not fit is refused whole instead of leaving a body without its brace.
  PaintCost total;
  for (const PreparedHarnessCommand& prepared : *commands) {
    if (auto added = add_harness_cost(total, prepared.cost); !added) return platform::forward_error(added);
  }
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return platform::forward_error(fits);
  for (PreparedHarnessCommand& prepared : *commands) {
    // Moves each command out of the prepared list, which must not be read for commands afterwards;
    // the cost beside it is still intact.
    if (auto pushed = sink.push_drawing_command(std::move(prepared.command), prepared.cost); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  if (auto drawn = paint_mixed_hotspots(document, slot, view, false, sink); !drawn) {
    return platform::forward_error(drawn);
  }

  for (const Slot child : document.index.children_of(slot)) {
    // The type label is also a child, but it is drawn after the loop by paint_type, so it is
    // skipped here. Children of any other role go to paint_entry, which refuses what is not an
    // entry.
    if (document.role_of(child) == source_document::SourceItemRole::HarnessType) continue;
    if (auto drawn = paint_entry(document, child, view, *sheet_area, fonts, sink); !drawn) {
      return platform::forward_error(drawn);
    }
  }
  if (auto drawn = paint_type(document, slot, view, *sheet_area, fonts, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  // Closes the connector's group after the groups of its entries and label, which keeps them
  // nested inside it.
  return sink.end_group();
}

}  // namespace norvex::schematic
