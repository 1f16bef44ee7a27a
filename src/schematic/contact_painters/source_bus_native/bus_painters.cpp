/*
 * Paints one bus, signal harness, bus entry or wire record into a PaintSink. Each painter checks
 * the record, opens a source group, draws the body, then the junction marks, and closes the group.
 * For buses and harnesses, connection_mask_flags turns contact pieces into one flag per segment,
 * and runs of equal flags pick the record's own colour or the dimmed one. Those runs are walked
 * twice: once to add up and check the cost, once to emit. A refusal returns at once without
 * closing the group, so a late one leaves it open in the sink.
 */
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_wire_mask_native/native_wire_mask.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

// Limit on the segments of one polyline. It is tested before the flag vector is reserved, so a
// larger count ends in a Limit error and not in a huge allocation.
constexpr std::uint64_t kMostSegments = 134217728;

// The hex text ends in the alpha pair, so replacing its last two characters leaves the colour
// alone: black, #000000ff, becomes #0000007d, a little under half opaque.
std::string translucent_text(std::uint32_t color) {
  std::string text = native_color_to_rgba_hex(color);
  text.replace(text.size() - 2, 2, "7d");
  return text;
}

// Red is the low byte and blue the third. Colours whose channels sum to less than 300 are raised
// by 90 per channel, others by 30, each capped at 255 so that no channel carries into the next.
// Black becomes 5a5a5a and white stays white.
std::uint32_t lighter(std::uint32_t color) {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  const std::uint32_t n = r + g + b < 300 ? 90 : 30;
  const auto up = [n](std::uint32_t c) { return std::min<std::uint32_t>(255, c + n); };
  return up(r) | up(g) << 8 | up(b) << 16;
}

// Gives nothing for NaN, infinities or results outside 32 bits. The range is tested after
// truncation, so 2147483647.9 passes as 2147483647. The finite test is needed because NaN compares
// false with both limits and would reach the cast.
std::optional<std::int64_t> trunc_i32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double t = std::trunc(value);
  if (t < -2147483648.0 || t > 2147483647.0) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

// Classes outside 0 to 2, negative ones included, get the widest pen. Even the narrowest is wider
// than the 150000 hatch pen, which keeps z in for_each_harness_stroke positive.
std::int64_t harness_pen_width(std::int64_t width_class) {
  switch (width_class) {
    case 0: return 200000;
    case 1: return 300000;
    case 2: return 500000;
    default: return 700000;
  }
}

// The vertex runs of equal flags, as MaskRunIterator gives them.
template <class Visit>
SourceRenderResult<void> for_each_run(std::span<const std::uint8_t> flags, std::size_t vertex_count, Visit&& visit) {
  // Neighbouring runs share the vertex where they meet, and run.end is one past the last vertex.
  // Flags 0, 1, 0 over four vertices give the ranges 0 to 2, 1 to 3 and 2 to 4.
  MaskRunIterator runs(flags, vertex_count);
  while (const auto run = runs.next_mask_run()) {
    if (auto ok = visit(*run); !ok) return ok;
  }
  return {};
}

// Prices a line with the same stroke that push_harness_segment later draws, so counting and
// drawing agree. It reads the sink's current group source, so it is called with the source group
// already open.
SourceRenderResult<PaintCost> two_point_line_cost(std::uint64_t slot, std::int64_t pen_width, const std::string& color,
                                                  const NativeShapeFrame& frame, const PaintSink& sink) {
  auto stroke = native_text_pen_stroke(slot, pen_width, color, frame);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  return draw_lines_cost(2, *style, sink.current_group_source(), {});
}

SourceRenderResult<void> push_harness_segment(Slot slot, const SourceView& view, const HarnessStroke& stroke,
                                              PaintSink& sink) {
  auto cost = two_point_line_cost(slot, stroke.pen_width, stroke.color, view.frame, sink);
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    const MilPoint a = view.frame.map_point_mil_unchecked(stroke.x1, stroke.y1);
    const MilPoint b = view.frame.map_point_mil_unchecked(stroke.x2, stroke.y2);
    // Built again because two_point_line_cost returns just the price of its stroke; this one is
    // moved into the command.
    auto pen = native_text_pen_stroke(slot, stroke.pen_width, stroke.color, view.frame);
    if (!pen) return platform::forward_error(pen);
    return paint_ir::PaintCommand{
        paint_ir::DrawLines{{{a.x, a.y}, {b.x, b.y}}, std::move(*pen), sink.current_group_source()}, {}};
  });
}

// Converts the vertices once for both harness walks. Order and count are kept, because flag i
// belongs to the segment from point i to point i + 1.
std::vector<NativeIntPoint> packed(const sch::VertexList& vertices) {
  std::vector<NativeIntPoint> out;
  core::reserve_bounded(out, vertices.size());
  for (const auto& v : vertices) out.push_back(native_int_point(v));
  return out;
}

}  // namespace

// The sheet must be the record in slot 0. An absent record and one of another kind get the same
// refusal, so the get_if below is dereferenced for a sheet alone.
SourceRenderResult<std::uint32_t> sheet_area_color(const SourceDocument& document) {
  const sch::SchRecord* sheet = document.record(0);
  if (sheet == nullptr || sheet->variant() != V::Sheet) return refuse_invalid_source("sheet source is absent");
  return static_cast<std::uint32_t>(sheet->get_if<V::Sheet>()->area_color.value);
}

SourceRenderResult<paint_ir::Stroke> native_text_pen_stroke(std::uint64_t slot, std::int64_t pen_width,
                                                            std::string color, const NativeShapeFrame& frame) {
  auto widths = frame.map_pen_width(slot, pen_width);
  if (!widths) return platform::forward_error(widths);
  return native_width_stroke(std::move(color), *widths, frame.divisor);
}

// Starts with a zero flag per segment and sets flags from the contact pieces. A segment without a
// piece stays unmasked, and of two pieces with the same ordinal the later one decides. Four
// vertices give three flags, one vertex gives none.
SourceRenderResult<std::vector<std::uint8_t>> connection_mask_flags(const SourceDocument& document, Slot slot,
                                                                    const SourceView& view) {
  const sch::SchRecord* record = document.record(slot);
  const sch::VertexList* vertices = nullptr;
  if (record != nullptr && (record->variant() == V::Bus || record->variant() == V::Wire)) {
    vertices = record->variant() == V::Bus ? &record->get_if<V::Bus>()->vertices : &record->get_if<V::Wire>()->vertices;
  } else if (record != nullptr && record->variant() == V::SignalHarness) {
    vertices = &record->get_if<V::SignalHarness>()->vertices;
  }
  if (vertices == nullptr) return refuse_invalid_source("native connection mask getter receiver differs");
  std::vector<std::uint8_t> flags;
  // Must come before the subtraction: with no vertices, size() - 1 would wrap to a huge count.
  if (vertices->empty()) return flags;
  const std::uint64_t segments = vertices->size() - 1;
  if (segments > kMostSegments || !platform::try_reserve(flags, segments)) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  flags.assign(segments, 0);
  // Without mask rectangles nothing is masked, whatever the pieces say.
  if (document.mask_rects.empty()) return flags;
  if (view.contacts == nullptr) return refuse_invalid_source("native connection mask segments are absent");
  auto pieces = view.contacts->wire_slot_contacts(slot);
  if (!pieces) return platform::forward_error(pieces);
  for (const auto& piece : *pieces) {
    if (piece.ordinal == 0) return refuse_invalid_source("native connection mask key is not one based");
    if (piece.ordinal - 1 >= flags.size()) return refuse_invalid_source("native connection mask key exceeds admitted source path");
    // Strict on all four sides, so a point on the border is outside and a rectangle of zero width
    // or height holds nothing.
    const auto inside = [&](const source_document::IntRect& r, std::int64_t x, std::int64_t y) {
      return r.x0 < x && x < r.x1 && r.y0 < y && y < r.y1;
    };
    std::uint8_t masked = 0;
    for (const auto& rect : document.mask_rects) {
      // One rectangle must hold both ends. A segment with its ends in two different rectangles
      // stays unmasked, even where those overlap.
      if (inside(rect, piece.from_x, piece.from_y) && inside(rect, piece.to_x, piece.to_y)) {
        masked = 1;
        break;
      }
    }
    flags[piece.ordinal - 1] = masked;
  }
  return flags;
}

// Gives `action` a wide light band for each segment, then the slanted hatches, then the thin
// centre line. The strokes are translucent, so their order affects the picture. They depend on the
// arguments alone, which lets paint_native_bus call this once to count and once to draw and get
// the same strokes.
SourceRenderResult<void> for_each_harness_stroke(std::span<const NativeIntPoint> vertices,
                                                 std::span<const std::uint8_t> flags,
                                                 const std::array<std::uint32_t, 2>& colors, Slot slot,
                                                 std::int64_t pen_width,
                                                 const std::function<SourceRenderResult<void>(const HarnessStroke&)>& action) {
  constexpr std::int64_t kHatchPen = 150000;
  constexpr std::int64_t kMost = 2147483647;
  return for_each_run(flags, vertices.size(), [&](const MaskRun& run) -> SourceRenderResult<void> {
    const std::uint32_t native = colors[run.flag != 0 ? 1 : 0];
    const std::string base = translucent_text(native);
    const std::string light = translucent_text(lighter(native));
    // Distance from the centre line to a hatch end: half the band less half the hatch pen, which
    // leaves room for the hatch's own thickness. A pen of 200000 gives 25000, one of 700000 gives
    // 275000.
    const double z = static_cast<double>(pen_width) * 0.5 - 75000;
    for (std::size_t i = run.start; i + 1 < run.end; ++i) {
      const std::int64_t x1 = vertices[i].x, y1 = vertices[i].y, x2 = vertices[i + 1].x, y2 = vertices[i + 1].y;
      if (auto ok = action({double(x1), double(y1), double(x2), double(y2), pen_width, light}); !ok) {
        return platform::forward_error(ok);
      }
      // This branch takes level and upright segments, which also keeps the divisor x1 - x2 in the
      // other branch nonzero. A zero-length segment lands here as vertical and gets no hatches.
      if (x1 == x2 || y1 == y2) {
        const bool vertical = x1 == x2;
        const std::int64_t a = vertical ? y1 : x1, b = vertical ? y2 : x2;
        const std::int64_t s = std::min(a, b), length = std::abs(a - b);
        // Hatches are 400000 long and start every 1000000, the first 200000 from the lower end.
        // The test is strict: a length of 600000 gives none, 600001 gives one, and a second needs
        // more than 1600000.
        for (std::int64_t o = 200000; o + 400000 < length;) {
          const double lo = double(s + o), hi = double(s + o + 400000);
          const HarnessStroke hatch = vertical ? HarnessStroke{x1 + z, lo, x1 - z, hi, kHatchPen, base}
                                               : HarnessStroke{lo, y1 + z, hi, y1 - z, kHatchPen, base};
          if (auto ok = action(hatch); !ok) return platform::forward_error(ok);
          // The sums are 64-bit and would not wrap by themselves, so the 32-bit limit on the next
          // hatch's end is tested by hand before o moves on.
          if (o + 1000000 + 400000 > kMost) return refuse_appearance(slot, "unqualified_native_harness_loop_wrap");
          o += 1000000;
        }
      } else {
        // k is the slope and c0 the cosine of the segment's angle, which turns lengths along the
        // segment into distances in x. At slope 1 the spacing of 1000000 becomes a step of 707106
        // and the hatch length of 400000 becomes 282842.
        const double k = double(y1 - y2) / double(x1 - x2);
        const double c0 = 1 / std::sqrt(k * k + 1);
        const auto b0 = trunc_i32(k * double(x1));
        const auto step = trunc_i32(c0 * 1000000);
        const auto w4 = trunc_i32(c0 * 400000);
        const auto cz = trunc_i32(c0 * z);
        if (!b0 || !step || !w4 || !cz) return refuse_appearance(slot, "unqualified_native_harness_integer_cast");
        // The shift in x that goes with the shift cz in y, together a move of z at right angles to
        // the segment. With z 25000 and slope 1, cz is 17677 and e is -17677.
        const auto e = trunc_i32(-double(*cz) * k);
        if (!e) return refuse_appearance(slot, "unqualified_native_harness_integer_cast");
        const std::int64_t u = y1 - *b0;
        const std::int64_t x_lo = std::min(x1, x2), x_hi = std::max(x1, x2);
        const std::int64_t y_lo = std::min(y1, y2), y_hi = std::max(y1, y2);
        // On a very steep segment, with a slope beyond about 1000000, the step truncates to 0 and
        // the loop would never end, so the hatches are left out.
        if (*step >= 1) {
          // From (0, 0) to (3000000, 3000000), a takes 282842, 989948, 1697054 and 2404160; the
          // next value, 3111266, is past the end.
          for (std::int64_t a = x_lo + *w4; a < x_hi;) {
            const auto ya = trunc_i32(double(a) * k);
            const auto yb = trunc_i32(double(a + *w4) * k);
            if (!ya || !yb) return refuse_appearance(slot, "unqualified_native_harness_integer_cast");
            const double hx1 = double(a + *e), hy1 = double(*ya + u + *cz);
            const double hx2 = double(a + *w4 - *e), hy2 = double(*yb + u - *cz);
            // Both hatch ends must lie in the segment's bounding box widened by z. A hatch that
            // fails is skipped whole, not cut, and the walk goes on.
            const auto within = [&](double v, std::int64_t lo, std::int64_t hi) { return v >= lo - z && v <= hi + z; };
            if (within(hx1, x_lo, x_hi) && within(hx2, x_lo, x_hi) && within(hy1, y_lo, y_hi) && within(hy2, y_lo, y_hi)) {
              if (auto ok = action({hx1, hy1, hx2, hy2, kHatchPen, base}); !ok) return platform::forward_error(ok);
            }
            if (a + *step > kMost) return refuse_appearance(slot, "unqualified_native_harness_loop_wrap");
            a += *step;
          }
        }
      }
      if (auto ok = action({double(x1), double(y1), double(x2), double(y2), 100000, base}); !ok) {
        return platform::forward_error(ok);
      }
    }
    return {};
  });
}

// Kind, colour, contacts and mask flags are checked before the group opens, so those refusals
// leave the sink untouched. Later ones, such as an underline, leave the source group open.
SourceRenderResult<void> paint_native_bus(const SourceDocument& document, Slot slot, const SourceView& view,
                                          PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  const bool bus = record != nullptr && record->variant() == V::Bus;
  const bool harness = record != nullptr && record->variant() == V::SignalHarness;
  if (!bus && !harness) return refuse_invalid_source("native Bus body source differs");
  if (bus && !record->get_if<V::Bus>()->graphical.color.value) return refuse_options("native Bus color unavailable");
  const std::uint32_t own = bus ? *record->get_if<V::Bus>()->graphical.color.value
                                : static_cast<std::uint32_t>(record->get_if<V::SignalHarness>()->color.value);
  if (view.contacts == nullptr) return refuse_invalid_source("native document contacts differ");
  if (auto checked = source_contacts::check_page_contacts(view, *view.contacts, document); !checked) {
    return platform::forward_error(checked);
  }
  auto flags = connection_mask_flags(document, slot, view);
  if (!flags) return platform::forward_error(flags);
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  auto area = sheet_area_color(document);
  if (!area) return platform::forward_error(area);
  // Index 0 is the plain colour and index 1 the dimmed one, matching the values
  // connection_mask_flags writes, so a run's flag serves as the index.
  const std::array<std::uint32_t, 2> colors{own, source_document::mask_dimmed_color(true, own, *area)};
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::Bus) && !document.is_kind(slot, V::SignalHarness)) {
    return refuse_invalid_source("Bus leaf source differs");
  }
  const std::uint64_t underline = bus ? record->get_if<V::Bus>()->underline_color
                                      : static_cast<std::uint64_t>(record->get_if<V::SignalHarness>()->underline_color.value);
  if (underline != 0) return refuse_appearance(slot, "unsupported_direct_wire_underline");
  if (bus) {
    const auto& wire = *record->get_if<V::Bus>();
    const std::int64_t pen = bus_pen_width(wire.line_width);
    // With fewer than two vertices there is no line, but the hotspots are still painted and the
    // group is closed.
    if (wire.vertices.size() >= 2) {
      PaintCost total;
      const auto add_run = [&](const MaskRun& run) -> SourceRenderResult<void> {
        auto stroke = native_text_pen_stroke(slot, pen, native_color_to_rgba_hex(colors[run.flag]), view.frame);
        if (!stroke) return platform::forward_error(stroke);
        auto style = stroke_cost(*stroke);
        if (!style) return platform::forward_error(style);
        auto cost = draw_lines_cost(run.end - run.start, *style, sink.current_group_source(), {});
        if (!cost) return platform::forward_error(cost);
        auto sum = add_paint_cost(total, *cost);
        if (!sum) return platform::forward_error(sum);
        total = *sum;
        return {};
      };
      if (auto added = for_each_run(*flags, wire.vertices.size(), add_run); !added) {
        return platform::forward_error(added);
      }
      // The sum over all runs is checked before the first is drawn, so a bus that fails this check
      // leaves no partial line.
      if (auto fits = sink.check_cost_with_bounds(total); !fits) return platform::forward_error(fits);
      const std::span<const NativePoint> vertices = wire.vertices;
      const auto draw_run = [&](const MaskRun& run) {
        return emit_native_line(slot, vertices.subspan(run.start, run.end - run.start), pen, colors[run.flag], view.frame,
                                sink);
      };
      if (auto drawn = for_each_run(*flags, vertices.size(), draw_run); !drawn) return platform::forward_error(drawn);
    }
  } else {
    const auto& signal = *record->get_if<V::SignalHarness>();
    if (signal.vertices.size() >= 2) {
      const std::int64_t pen = harness_pen_width(signal.line_width.value);
      const std::vector<NativeIntPoint> vertices = packed(signal.vertices);
      PaintCost total;
      const auto add_stroke = [&](const HarnessStroke& stroke) -> SourceRenderResult<void> {
        auto cost = two_point_line_cost(slot, stroke.pen_width, stroke.color, view.frame, sink);
        if (!cost) return platform::forward_error(cost);
        auto sum = add_paint_cost(total, *cost);
        if (!sum) return platform::forward_error(sum);
        total = *sum;
        // The check gets a copy, so the running total stays the plain sum whatever the check does
        // to its argument. Checking after each stroke ends the count at the first one refused,
        // without walking the rest of a long harness.
        PaintCost checked = total;
        return sink.check_cost_with_bounds(checked);
      };
      if (auto added = for_each_harness_stroke(vertices, *flags, colors, slot, pen, add_stroke); !added) {
        return platform::forward_error(added);
      }
      const auto draw_stroke = [&](const HarnessStroke& stroke) {
        return push_harness_segment(slot, view, stroke, sink);
      };
      if (auto drawn = for_each_harness_stroke(vertices, *flags, colors, slot, pen, draw_stroke); !drawn) {
        return platform::forward_error(drawn);
      }
    }
  }
  if (auto drawn = paint_mixed_hotspots(document, slot, view, false, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

// A bus entry is a single line, masked as a whole through view.masked and not by rectangles. The
// group opens before the colour is read, so a missing colour leaves it open, unlike in
// paint_native_bus and paint_native_wire.
SourceRenderResult<void> paint_native_bus_entry(const SourceDocument& document, Slot slot, const SourceView& view,
                                                PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != V::BusEntry) return refuse_invalid_source("native BusEntry source differs");
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  // A slot past the end of the list counts as unmasked.
  const bool masked = slot < view.masked.size() && view.masked[slot] == 1;
  const auto& entry = *record->get_if<V::BusEntry>();
  if (!entry.graphical.color.value) return refuse_options("native BusEntry color unavailable");
  auto area = sheet_area_color(document);
  if (!area) return platform::forward_error(area);
  const std::uint32_t color = source_document::mask_dimmed_color(masked, *entry.graphical.color.value, *area);
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (!document.is_kind(slot, V::BusEntry)) return refuse_invalid_source("BusEntry leaf source differs");
  const std::array<NativePoint, 2> ends{entry.graphical.location, entry.corner};
  if (auto drawn = emit_native_line(slot, ends, wire_pen_width(entry.line_width), color, view.frame, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = paint_mixed_hotspots(document, slot, view, true, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

SourceRenderResult<void> paint_native_wire(const SourceDocument& document, Slot slot, const SourceView& view,
                                           PaintSink& sink) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != V::Wire) return refuse_invalid_source("wire source kind differs");
  if (slot < view.masked.size() && view.masked[slot] == 1) return refuse_options("native wire source context differs");
  const auto& wire = *record->get_if<V::Wire>();
  if (!wire.graphical.color.value) return refuse_options("native wire color is unavailable");
  const std::uint32_t own = *wire.graphical.color.value;
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  // Contacts, pieces and area colour are read here just when there are mask rectangles. Otherwise
  // the body goes out through emit_connection_body_line in the wire's own colour.
  if (!document.mask_rects.empty()) {
    if (view.contacts == nullptr) return refuse_invalid_source("native document contacts differ");
    auto pieces = view.contacts->wire_slot_contacts(slot);
    if (!pieces) return platform::forward_error(pieces);
    std::vector<CoreWireMaskKey> keys;
    // Reserving through the fallible call turns a lack of memory into a Limit error and spares the
    // push_back calls below from reallocating.
    if (!platform::try_reserve(keys, pieces->size())) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
    }
    for (const auto& piece : *pieces) {
      keys.push_back(CoreWireMaskKey{piece.ordinal, {piece.from_x, piece.from_y}, {piece.to_x, piece.to_y}});
    }
    auto area = sheet_area_color(document);
    if (!area) return platform::forward_error(area);
    const std::span<const CoreWireMaskKey> key_span = keys;
    if (auto drawn = paint_masked_wire(slot, view, document.mask_rects, key_span,
                                       {own, source_document::mask_dimmed_color(true, own, *area)}, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
  } else {
    if (auto drawn = emit_connection_body_line(slot, view, sink, own); !drawn) return platform::forward_error(drawn);
  }
  // Comes after the body on both routes and before end_group, so the junction marks belong to the
  // wire's own source group.
  if (auto drawn = paint_slot_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
  return sink.end_group();
}

}  // namespace norvex::schematic
