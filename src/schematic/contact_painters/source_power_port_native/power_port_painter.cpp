/*
 * Paints a power port in one source group, from either a prepared custom symbol or a standard
 * figure built here. paint_power_port first settles the custom state and the display text, then
 * opens the group, works out the colour and checks the cost of the text. A standard symbol is
 * computed as a list of parts whose last entry is the stem, and the painter relies on that
 * position to put the text between figure and stem. Both branches also paint the contact junctions
 * before they end the group.
 */
#include "schematic/contact_painters/source_power_port_native/power_port_painter.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/contact_painters/source_custom_power_native/custom_power_paint.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_power_native/power_primitives.hpp"
#include "schematic/painters/source_power_native/power_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
using Part = PowerFigurePart;

// Local coordinates (along the stem, across it) turned by quarter turns about the location.
struct Turn {
  NativeIntPoint origin;
  std::uint8_t quarters = 0;
  NativeIntPoint at(std::int64_t along, std::int64_t across) const {
    std::int64_t dx = along, dy = across;
    switch (quarters & 3) {
      case 1: dx = -across, dy = along; break;
      case 2: dx = -along, dy = -across; break;
      case 3: dx = across, dy = -along; break;
      default: break;
    }
    return {wrapping_add_i32(origin.x, dx), wrapping_add_i32(origin.y, dy)};
  }
  // Kept in [0, 360): a drawn arc starts at a canonical angle.
  double angle(double degrees) const { return std::fmod(degrees + 90.0 * (quarters & 3), 360.0); }
};

// A non-empty definition id is what marks a port as custom.
bool is_custom_power(const sch::PowerPortRecord& port) { return !port.object_definition_id.value.view().empty(); }

}  // namespace

// Searches strictly left to right, each search starting after the previous match. "D[0..7]"
// qualifies, while "D[0]..7" does not, because no closing bracket follows the dots.
bool is_bus_power_text(std::string_view text) {
  const std::size_t open = text.find('[');
  if (open == std::string_view::npos) return false;
  const std::size_t dots = text.find("..", open + 1);
  if (dots == std::string_view::npos) return false;
  return text.find(']', dots + 2) != std::string_view::npos;
}

std::int32_t power_stem_length(std::uint8_t style) {
  if (style == 8 || style == 9) return 1600000;
  if (style == 10) return 2000000;
  return 1000000;
}

// Matches the outer end of the figure, so it has to change together with standard_power_symbol.
// Style 8 has its last bar at 1600000 + 800000 = 2400000, and the circle of style 9 reaches
// 1600000 + 1200000 = 2800000. Styles 5 and 6 end at twice the stem length.
std::int64_t power_text_distance(std::uint8_t style) {
  std::int64_t d = power_stem_length(style);
  if (style == 4 || style == 5 || style == 6) d *= 2;
  if (style == 8) d += 800000;
  if (style == 9) d += 1200000;
  return d;
}

// Builds the figure in stem coordinates, l being the stem length, and passes each point through
// Turn. A style without a case gets a bare stem, so the result always holds at least one part.
std::vector<PowerFigurePart> standard_power_symbol(NativeIntPoint location, std::uint8_t style, std::uint8_t orientation,
                                                   bool bus_text) {
  const Turn t{location, orientation};
  const std::int64_t l = power_stem_length(style);
  // Bus text thickens the stem and the bars of styles 2 and 10; the other figures keep their own
  // pen.
  const std::int64_t stem_width = bus_text ? 300000 : 100000;
  std::vector<Part> parts;
  const auto segment = [&](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1, std::int64_t pen = 100000) {
    parts.push_back(Part{Part::Kind::Segment, t.at(a0, a1), t.at(b0, b1), 0, 0, 0, pen});
  };
  // A bar square to the stem, reaching `half` to either side of it.
  const auto across = [&](std::int64_t at, std::int64_t half, std::int64_t pen = 100000) {
    segment(at, -half, at, half, pen);
  };
  std::int64_t stem_end = l;
  switch (style) {
    case 0:
      // Centre l - 300000 and radius 300000 make the circle touch l, and the stem stops at its
      // near edge, 1000000 - 600000 = 400000.
      parts.push_back(Part{Part::Kind::Circle, t.at(l - 300000, 0), {}, 300000, 0, 0, 0});
      stem_end = l - 600000;
      break;
    case 1:
    case 7:
      segment(l, 0, l - 600000, 300000);
      segment(l, 0, l - 600000, -300000);
      // Style 1 closes the arrowhead with a base and stops the stem there; style 7 leaves it open
      // and runs the stem to the tip.
      if (style == 1) {
        across(l - 600000, 300000);
        stem_end = l - 600000;
      }
      break;
    case 2: across(l, 500000, stem_width); break;
    case 10: across(l, 800000, stem_width); break;
    case 3:
      // Quarter arcs: each ends 90 degrees after its turned start.
      parts.push_back(Part{Part::Kind::Arc, t.at(l, 0), {}, 0, t.angle(180), t.angle(180) + 90, 100000});
      parts.push_back(Part{Part::Kind::Arc, t.at(l - 800000, 0), {}, 0, t.angle(0), t.angle(0) + 90, 100000});
      // The stem ends halfway between the two arc centres, which lie 800000 apart.
      stem_end = l - 400000;
      break;
    case 4:
      across(l, 1000000);
      across(l + 300000, 700000);
      across(l + 600000, 400000);
      across(l + 900000, 100000);
      break;
    case 5:
      // A triangle with its base across the stem's end and its tip at twice the stem length.
      segment(l, -l, l, l);
      segment(l, l, 2 * l, 0);
      segment(2 * l, 0, l, -l);
      break;
    case 6:
      across(l, l);
      // Three parallel strokes leave the bar at its ends and middle, each slanting 500000 across
      // on its way to 2 * l.
      for (const std::int64_t y : {-l, std::int64_t{0}, l}) segment(l, y, 2 * l, y - 500000);
      break;
    case 8:
    case 9:
      across(l, 1000000);
      across(l + 400000, 600000);
      across(l + 800000, 200000);
      // Style 9 is the three bars of style 8 inside a circle centred on the stem's end.
      if (style == 9) parts.push_back(Part{Part::Kind::Circle, t.at(l, 0), {}, 1200000, 0, 0, 100000});
      break;
    default: break;
  }
  // Has to stay the last part: paint_power_port draws parts.back() separately, after the text.
  parts.push_back(Part{Part::Kind::Segment, location, t.at(stem_end, 0), 0, 0, 0, stem_width});
  return parts;
}

// Refusals about the record, the custom state and the text come before the group is opened, so
// they leave the sink's groups unchanged. Later failures of a step are forwarded at once, and the
// group is ended when everything has been drawn.
SourceRenderResult<void> paint_power_port(const SourceDocument& document, Slot slot, const SourceView& view,
                                          FontRegistry& fonts, PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != V::PowerPort) return refuse_invalid_source("Power source differs");
  const auto& port = *record->get_if<V::PowerPort>();
  const source_document::ImportedCustomPower* prepared = nullptr;
  // The custom state is indexed by slot, and a slot beyond the list counts as having none. A
  // stored import refusal becomes this port's own error.
  if (slot < document.custom_power.size()) {
    const auto& state = document.custom_power[slot];
    if (const auto* refused = std::get_if<source_document::RefusedCustomPower>(&state)) {
      return std::unexpected(source_document::to_source_render_error(refused->error));
    }
    prepared = std::get_if<source_document::ImportedCustomPower>(&state);
  }
  if (prepared == nullptr && is_custom_power(port)) return refuse_invalid_source("custom Power prepaint state is absent");
  std::string_view text;
  const bool shown = port.show_net_name.value;
  if (shown) {
    auto display = check_power_display_text(slot, port.text.value.view());
    if (!display) return platform::forward_error(display);
    text = *display;
  }
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  auto area = sheet_area_color(document);
  if (!area) return platform::forward_error(area);
  // The mask list may be shorter than the slot range; slots beyond it count as unmasked.
  const bool masked = slot < view.masked.size() && view.masked[slot] == 1;
  const std::uint32_t own = port.graphical.color.value ? *port.graphical.color.value : 0;
  const std::uint32_t color = source_document::mask_dimmed_color(masked, own, *area);
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::PowerPort)) return refuse_invalid_source("power source family differs");
  // The check above already caught a custom port without a prepared symbol, so what remains here
  // is a prepared symbol on a port that has no definition id.
  if ((prepared != nullptr) != is_custom_power(port)) return refuse_invalid_source("power custom context differs");
  // The text is measured in UTF-16 units and checked against the limits before any font work. A
  // hidden name skips this and costs nothing.
  if (shown) {
    const std::uint64_t units = core::utf16_length(text);
    if (units > 4000000) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"utf16_unit_limit"}});
    if (auto fits = sink.check_cost(PaintCost{0, 0, units, 0}); !fits) return platform::forward_error(fits);
  }
  const NativeIntPoint location = native_int_point(port.graphical.location);
  const PowerText power_text{text, color, false};

  if (prepared != nullptr) {
    if (shown && !text.empty()) {
      auto font = realize_power_font(slot, port.font_id.value, fonts);
      if (!font) return platform::forward_error(font);
      // The name fills its frame: the text hangs from the frame's upper left corner.
      const source_document::IntRect frame = prepared->net_name_frame.value_or(source_document::IntRect{});
      if (auto drawn = emit_power_text(slot, view, power_text, {frame.x0, frame.y1}, 0, *font, fonts, sink); !drawn) {
        return platform::forward_error(drawn);
      }
    }
    // Here the junctions go before the symbol, whereas the standard branch paints them last.
    if (auto drawn = paint_contact_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
    if (auto drawn = paint_custom_power(prepared->placed, slot, view, *area, sink); !drawn) {
      return platform::forward_error(drawn);
    }
    return sink.end_group();
  }

  const std::uint8_t style = port.style.value;
  const std::uint8_t orientation = port.orientation.value & 3;
  // Bus detection reads the stored text rather than the displayed one, so a hidden bus name still
  // thickens the stem.
  const std::vector<Part> parts = standard_power_symbol(location, style, orientation, is_bus_power_text(port.text.value.view()));
  const auto draw = [&](const Part& part) -> SourceRenderResult<void> {
    switch (part.kind) {
      case Part::Kind::Segment: return emit_power_segment(slot, view.frame, color, part.a, part.b, part.pen_width, sink);
      case Part::Kind::Circle:
        return emit_power_circle(slot, view.frame, color, part.a, part.radius, part.pen_width, sink);
      case Part::Kind::Arc: return emit_power_arc(slot, view.frame, color, part.a, part.start, part.end, sink);
    }
    return {};
  };
  // Stops one short of the end to hold back the stem; writing i + 1 avoids subtracting from an
  // unsigned size.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (auto drawn = draw(parts[i]); !drawn) return platform::forward_error(drawn);
  }
  if (shown && !text.empty()) {
    auto font = realize_power_font(slot, port.font_id.value, fonts);
    if (!font) return platform::forward_error(font);
    const std::int64_t d = power_text_distance(style);
    NativeIntPoint anchor{};
    std::uint32_t code = 0;
    // Along a vertical stem the text is anchored on the stem's own x, d above or below the
    // location, and needs no measuring.
    if (orientation == 1 || orientation == 3) {
      anchor = {location.x, wrapping_add_i32(location.y, orientation == 1 ? d : -d)};
      code = orientation == 1 ? 14 : 6;
    } else {
      auto measured = fonts.measure_text(slot, *font, core::utf8_to_utf16(text), false);
      if (!measured) return platform::forward_error(measured);
      // The bound keeps half the height within 2e9, which fits a 32-bit coordinate.
      if (!std::isfinite(measured->height) || std::fabs(measured->height) > 4e9f) {
        return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "nonfinite_text_measurement"}});
      }
      // Beside a horizontal stem the text stands 200000 clear of the figure: style 2 gives 1000000
      // + 200000 = 1200000, negated for orientation 2. Half the measured height is taken off y to
      // centre the text on the stem.
      const std::int64_t dx = orientation == 0 ? d + 200000 : -(d + 200000);
      anchor = {wrapping_add_i32(location.x, dx),
                wrapping_add_i32(location.y, -static_cast<std::int64_t>(measured->height / 2))};
      code = orientation == 0 ? 8 : 10;
    }
    if (auto drawn = emit_power_text(slot, view, power_text, anchor, code, *font, fonts, sink); !drawn) {
      return platform::forward_error(drawn);
    }
  }
  if (auto drawn = draw(parts.back()); !drawn) return platform::forward_error(drawn);
  if (auto drawn = paint_contact_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
  return sink.end_group();
}

}  // namespace norvex::schematic
