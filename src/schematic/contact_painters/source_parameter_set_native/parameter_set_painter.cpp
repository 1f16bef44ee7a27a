/*
 * Draws one parameter set and the parameters it owns into the paint sink, as nested source groups.
 * The entry point opens the set's group, checks its place on the sheet and picks its colour. Its
 * child parameters then decide between two symbols: a pair of bent lines with a shadow, or a pole
 * with a circle and, in the large style, a letter and a name. Junctions follow, then a group for
 * each admitted child. Errors return at once without closing the open groups, so taking back a
 * partial drawing is left to the caller.
 */
#include "schematic/contact_painters/source_parameter_set_native/parameter_set_painter.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/painters/source_component_parameter_native/owned_parameter_text.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

// Two bent lines in the symbol's own units, before placement. They mirror each other about y =
// 625000: 250000 apart at both ends and 650000 apart between x = 1100000 and 1500000. The pair's
// pole ends at (500000, 500000), the first point of kLower, so moving that point means moving the
// foot in paint_differential_pair as well.
constexpr std::array<NativeIntPoint, 6> kUpper{{{500000, 750000}, {900000, 750000}, {1100000, 950000},
                                                 {1500000, 950000}, {1700000, 750000}, {2100000, 750000}}};
constexpr std::array<NativeIntPoint, 6> kLower{{{500000, 500000}, {900000, 500000}, {1100000, 300000},
                                                 {1500000, 300000}, {1700000, 500000}, {2100000, 500000}}};

// Prices a polyline without building it. The sink's current group source is part of the price, and
// push_native_lines puts the same source in the command, so the group must already be open when
// this is called.
SourceRenderResult<PaintCost> lines_cost(const paint_ir::Stroke& stroke, std::uint64_t points, const PaintSink& sink) {
  auto style = stroke_cost(stroke);
  if (!style) return platform::forward_error(style);
  return draw_lines_cost(points, *style, sink.current_group_source(), {});
}

// One draw_lines of the points with the stroke, its cost checked with bounds first.
SourceRenderResult<void> push_native_lines(const SourceView& view, PaintSink& sink, std::span<const NativeIntPoint> points,
                                           const paint_ir::Stroke& stroke) {
  auto cost = lines_cost(stroke, points.size(), sink);
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    return paint_ir::PaintCommand{
        paint_ir::DrawLines{map_native_points_unchecked(points, view.frame), stroke, sink.current_group_source()}, {}};
  });
}

// Null both for a slot without a record and for a record of another kind, so one test at the
// caller covers both.
const sch::ParameterSetRecord* set_at(const SourceDocument& document, Slot slot) {
  const sch::SchRecord* record = document.record(slot);
  return record == nullptr ? nullptr : record->get_if<V::ParameterSet>();
}

// Moves `start` by the text's extent as the flags ask: 2 shifts left by the full width, 2 with 4
// by half of it, and 8 adds the height to y. So 14 centres the text in x and raises it by its
// height, 6 only centres it, and 8 only raises it. Empty text succeeds and draws nothing.
SourceRenderResult<void> paint_set_text(Slot slot, const SourceView& view, std::string_view text, NativeIntPoint start,
                                        std::uint16_t flags, TextSize extent, FontIdentityId font,
                                        std::uint32_t color, FontRegistry& fonts, PaintSink& sink) {
  if (text.empty()) return {};
  double x = start.x;
  double y = start.y;
  if ((flags & 2) != 0) x -= (flags & 4) != 0 ? extent.width / 2 : extent.width;
  if ((flags & 8) != 0) y += extent.height;
  // Guards the indexing of source_links in the call below.
  if (slot >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
  return emit_text_at(slot, view.frame, font, 0, TextPoint{x, y}, std::string(text),
                      solid_brush(native_color_to_rgba_hex(color)), view.source_links[slot], fonts, sink);
}

// Draws the pole and circle, plus the letter and name in the large style. The name is measured
// first in either style, so a failed measurement refuses a small symbol too, although that one
// shows no name.
SourceRenderResult<void> paint_directive(const SourceDocument& document, Slot slot, const SourceView& view,
                                         std::string_view text, FontIdentityId letter_font, FontIdentityId name_font,
                                         std::uint32_t color, FontRegistry& fonts, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const auto* set = set_at(document, slot);
  if (set == nullptr) return refuse_invalid_source("parameter set entry received different family");
  std::u16string units = core::utf8_to_utf16(text);
  // Bounds the measuring only. The whole text is drawn later, so a longer name is placed by the
  // extent of its first 8192 units.
  if (units.size() > 8192) units.resize(8192);
  auto extent = fonts.measure_text(slot, name_font, units, false);
  if (!extent) return platform::forward_error(extent);
  // Converting a NaN or out-of-range float to an integer is undefined, so this must come before
  // the casts. The upper bound is exclusive because 2147483647 has no exact float, while
  // 2147483648 has.
  const auto in_range = [](float v) { return std::isfinite(v) && v >= -2147483648.0f && v < 2147483648.0f; };
  if (!in_range(extent->width) || !in_range(extent->height)) {
    return std::unexpected(
        SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unsupported_native_parameter_set_measurement_cast"}});
  }
  const auto w = static_cast<std::int64_t>(extent->width);
  const auto h = static_cast<std::int64_t>(extent->height);
  const bool large = set->style.value == 0;
  // The pole's length is the centre's distance less the radius, so the pole stops at the circle's
  // edge: 1200000 - 600000 = 600000 when large, 400000 - 200000 = 200000 when small. Change the
  // three together. The large circle ends at 1800000, which leaves 200000 before the name at
  // 2000000.
  const std::int64_t l = large ? 600000 : 200000;
  const std::int64_t m = large ? 1200000 : 400000;
  const std::int32_t radius = large ? 600000 : 200000;
  const std::int64_t pen = large ? 100000 : 33333;
  const NativeIntPoint at = native_int_point(set->graphical.location);
  const auto offset = [&](std::int64_t dx, std::int64_t dy) {
    return NativeIntPoint{wrapping_add_i32(at.x, dx), wrapping_add_i32(at.y, dy)};
  };
  NativeIntPoint pole_end{}, centre{}, name_start{};
  std::uint16_t name_flags = 8;
  // Only the low two bits count: 0 points to +x, 1 to +y, 2 to -x and 3 to -y. Sideways names are
  // centred on the pole: with h = 300000, y starts at -150000 and flag 8 brings it to +150000. For
  // 2 the width is subtracted here, so w = 800000 starts the name at -2800000 and ends it at
  // -2000000. For 1 and 3 the flags centre it in x.
  switch (set->orientation.value & 3) {
    case 0: pole_end = offset(l, 0), centre = offset(m, 0), name_start = offset(2000000, -(h / 2)); break;
    case 1: pole_end = offset(0, l), centre = offset(0, m), name_start = offset(0, 2000000), name_flags = 14; break;
    case 2: pole_end = offset(-l, 0), centre = offset(-m, 0), name_start = offset(-w - 2000000, -(h / 2)); break;
    default: pole_end = offset(0, -l), centre = offset(0, -m), name_start = offset(0, -2000000), name_flags = 6; break;
  }
  auto stroke = native_pen_stroke(slot, view.frame, color, pen);
  if (!stroke) return platform::forward_error(stroke);
  const std::array<NativeIntPoint, 2> pole{at, pole_end};
  if (auto pushed = push_native_lines(view, sink, pole, *stroke); !pushed) return platform::forward_error(pushed);
  // One radius serves for all four sizes, which makes the rounded rectangle a circle.
  auto rect = view.frame.map_rounded_rect(slot, centre.x, centre.y, radius, radius, radius, radius);
  if (!rect) return platform::forward_error(rect);
  paint_ir::Paint outline = paint_ir::StrokePaint{*stroke};
  // Priced before the command is built, because the lambda below moves `outline` away and can
  // therefore run only once.
  auto circle_cost = rounded_rect_paint_cost(outline, sink);
  if (!circle_cost) return platform::forward_error(circle_cost);
  const auto circle = [&] {
    return paint_ir::PaintCommand{
        paint_ir::DrawRoundedRectangle{{rect->min_x, rect->min_y, rect->max_x, rect->max_y}, rect->radius_x,
                                       rect->radius_y, std::move(outline), sink.current_group_source()},
        {}};
  };
  if (auto drawn = sink.emit(*circle_cost, circle); !drawn) return drawn;
  // The small style ends here, with neither letter nor name.
  if (!large) return {};
  auto letter = fonts.measure_text(slot, letter_font, u"i", false);
  if (!letter) return platform::forward_error(letter);
  if (auto drawn = paint_set_text(slot, view, "i", {centre.x, wrapping_add_i32(centre.y, -500000)}, 14, *letter,
                                  letter_font, color, fonts, sink);
      !drawn) {
    return platform::forward_error(drawn);
  }
  return paint_set_text(slot, view, text, name_start, name_flags, *extent, name_font, color, fonts, sink);
}

// Works out the points, strokes and costs of both passes before it emits anything, so bad geometry
// or a total over budget is refused with none of the symbol drawn.
SourceRenderResult<void> paint_differential_pair(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 std::uint32_t color, bool masked, std::uint32_t masked_color,
                                                 PaintSink& sink) {
  // A masked set takes the dimmed colour for its shadow as it is, not a darker shade of it.
  const std::uint32_t shadow = masked ? masked_color : parameter_set_shadow_color(color);
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const auto* set = set_at(document, slot);
  if (set == nullptr) return refuse_invalid_source("differential pair slot differs");
  const NativeIntPoint at = native_int_point(set->graphical.location);
  const double degrees = 90.0 * (set->orientation.value & 3);
  const auto shadow_place = placement_matrix(at, degrees, MatrixOffset{100000, -100000});
  const auto main_place = placement_matrix(at, degrees);
  if (!shadow_place || !main_place) return refuse_geometry("nonfinite differential pair matrix");
  struct Pass {
    std::array<NativeIntPoint, 6> upper, lower;
    std::array<NativeIntPoint, 2> pole;
    paint_ir::Stroke line, thin;
  };
  std::array<Pass, 2> passes;
  // The shadow comes first so that the main pass is painted over it.
  const std::array<const ManagedMatrix*, 2> places{&*shadow_place, &*main_place};
  const std::array<std::uint32_t, 2> colors{shadow, color};
  PaintCost total;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto upper = transform_differential_pair_points(*places[i], true);
    const auto lower = transform_differential_pair_points(*places[i], false);
    const auto foot = transform_native_point(*places[i], {500000, 500000});
    if (!upper || !lower || !foot) return refuse_geometry("nonfinite differential pair point");
    auto line = native_pen_stroke(slot, view.frame, colors[i], 100000);
    if (!line) return platform::forward_error(line);
    auto thin = native_pen_stroke(slot, view.frame, colors[i], 0);
    if (!thin) return platform::forward_error(thin);
    // Both poles start at the unshifted location; only the shadow's foot carries the offset. The
    // assignment must precede the pricing loop, which points into this pass's strokes.
    passes[i] = Pass{*upper, *lower, {at, *foot}, std::move(*line), std::move(*thin)};
    // These three entries must match the three pushes below in stroke and point count: 6, 6 and 2
    // for each pass, 28 points over both. Otherwise the checked total is not that of what is
    // drawn.
    for (const auto& [stroke, points] : {std::pair{&passes[i].line, 6}, std::pair{&passes[i].line, 6},
                                         std::pair{&passes[i].thin, 2}}) {
      auto cost = lines_cost(*stroke, static_cast<std::uint64_t>(points), sink);
      if (!cost) return platform::forward_error(cost);
      auto sum = add_paint_cost(total, *cost);
      if (!sum) return platform::forward_error(sum);
      total = *sum;
    }
  }
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return platform::forward_error(fits);
  for (const Pass& pass : passes) {
    if (auto pushed = push_native_lines(view, sink, pass.upper, pass.line); !pushed) {
      return platform::forward_error(pushed);
    }
    if (auto pushed = push_native_lines(view, sink, pass.lower, pass.line); !pushed) {
      return platform::forward_error(pushed);
    }
    if (auto pushed = push_native_lines(view, sink, pass.pole, pass.thin); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return {};
}

}  // namespace

// Darkens each of the three low bytes on its own and drops the top byte. The part of a channel
// above 128 is kept and the rest scaled to 64 percent, rounded down: 255 gives 127 + 81 = 208, and
// 100 gives 64. No result exceeds 208, so no channel spills into the next.
std::uint32_t parameter_set_shadow_color(std::uint32_t color) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = static_cast<int>((color >> shift) & 0xFF);
    const int b = c >= 129 ? c - 128 : 0;
    out |= static_cast<std::uint32_t>(b + ((c - b) * 64) / 100) << shift;
  }
  return out;
}

// All six points or none: a single point that cannot be placed voids the whole line.
std::optional<std::array<NativeIntPoint, 6>> transform_differential_pair_points(const ManagedMatrix& placement,
                                                                               bool upper) {
  std::array<NativeIntPoint, 6> out{};
  const auto& source = upper ? kUpper : kLower;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto p = transform_native_point(placement, source[i]);
    if (!p) return std::nullopt;
    out[i] = *p;
  }
  return out;
}

// The first non-image child with the matching name decides, and later duplicates are not read.
// Case is ignored in name and value, but any value other than "True", such as "1", means no.
// Hidden parameters count too, and with no match the answer is false.
bool is_differential_pair(const SourceDocument& document, Slot slot) {
  for (const Slot child : document.index.children_of(slot)) {
    const sch::SchRecord* record = document.record(child);
    const auto* parameter = record == nullptr ? nullptr : record->get_if<V::Parameter>();
    if (parameter == nullptr || parameter->image_parameter) continue;
    if (!core::eq_ignore_case(parameter->name.value.view(), "DifferentialPair")) continue;
    return core::eq_ignore_case(parameter->text.value.view(), "True");
  }
  return false;
}

// Expects a set owned directly by slot 0. The set's group stays open while the children's groups
// open and close inside it, and the last end_group closes it.
SourceRenderResult<void> paint_native_parameter_set(const SourceDocument& document, Slot slot, const SourceView& view,
                                                    FontRegistry& fonts, PaintSink& sink) {
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  const auto* set = set_at(document, slot);
  if (set == nullptr || slot >= document.owners.size() || !document.owners[slot].is(0)) {
    return refuse_invalid_source("parameter set owner differs");
  }
  if (view.root >= document.slot_count() || !document.is_kind(view.root, V::Sheet)) {
    return refuse_invalid_source("parameter document root differs");
  }
  const std::uint32_t sheet_area = static_cast<std::uint32_t>(document.record(0)->get_if<V::Sheet>()->area_color.value);
  const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, sheet_area);
  // A slot past the end of the mask list counts as unmasked.
  const auto masked = [&](Slot s) { return s < view.masked.size() && view.masked[s] == 1; };
  // A record without a colour is drawn with 0.
  const std::uint32_t own = set->graphical.color.value ? *set->graphical.color.value : 0;
  const std::uint32_t color = masked(slot) ? dimmed : own;
  if (is_differential_pair(document, slot)) {
    if (auto drawn = paint_differential_pair(document, slot, view, color, masked(slot), dimmed, sink); !drawn) {
      return platform::forward_error(drawn);
    }
  } else {
    // The document carries no prepared parameter tables, so a "=" name is drawn as written.
    const std::string_view text = set->name.value.view();
    // Tested before any font is realized; a name of exactly 4000000 units is already refused.
    if (core::utf16_length(text) >= 4000000) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{"utf16_unit_limit"}});
    }
    // Fonts are realized in this branch only, so the differential pair symbol does not depend on
    // them. The name uses the set's font, the letter the default one.
    auto name_font = fonts.realize_font(slot, 0);
    if (!name_font) return platform::forward_error(name_font);
    auto letter_font = fonts.realize_default_font(slot);
    if (!letter_font) return platform::forward_error(letter_font);
    if (auto drawn = paint_directive(document, slot, view, text, *letter_font, *name_font, color, fonts, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
  }
  if (auto drawn = paint_contact_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
  for (const Slot child : document.index.children_of(slot)) {
    // A child that is not admitted is passed over quietly, whereas an admitted one that is not a
    // plain, childless parameter refuses the whole set.
    if (!document.is_admitted(child)) continue;
    if (auto opened = begin_source_group(child, view.source_links, view_slot_count(view), sink); !opened) {
      return platform::forward_error(opened);
    }
    const sch::SchRecord* record = document.record(child);
    const auto* parameter = record == nullptr ? nullptr : record->get_if<V::Parameter>();
    if (parameter == nullptr) return refuse_invalid_source("owned parameter kind differs");
    if (parameter->image_parameter || !document.index.childless(child)) {
      return refuse_invalid_source("owned parameter membership differs");
    }
    if (child >= document.index.owners.size() || !document.index.owners[child].present) {
      return refuse_invalid_source("parameter owner is absent");
    }
    const Slot owner = document.index.owners[child].slot;
    // The owner is read back from the index and not assumed to be `slot`. The set_at test comes
    // first, so the owners table is indexed only with the slot of an existing parameter set.
    if (set_at(document, owner) == nullptr || !document.owners[owner].is(0)) {
      return refuse_invalid_source("parameter set owner differs");
    }
    // Hiding drops only the text; the child's group and junctions are still written.
    if (!parameter->is_hidden.value) {
      auto text = source_parameter_context::resolve_parameter_display_text(*parameter, owned_parameter_display(nullptr));
      if (!text) return std::unexpected(source_document::to_source_render_error(std::move(text).error()));
      // Mask and colour are the child's own, so a parameter can be dimmed while its set is not,
      // and the reverse.
      const std::uint32_t text_color =
          masked(child) ? dimmed : (parameter->graphical.color.value ? *parameter->graphical.color.value : 0);
      if (auto drawn =
              paint_owned_parameter_text(child, view, OwnedParameterStyle{}, text->view(), text_color, fonts, sink);
          !drawn) {
        return platform::forward_error(drawn);
      }
    }
    if (auto drawn = paint_slot_junctions(document, child, view, sink); !drawn) return platform::forward_error(drawn);
    if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
  }
  return sink.end_group();
}

}  // namespace norvex::schematic
