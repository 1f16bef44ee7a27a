/*
 * Draws one net label, or refuses it with a reason. After the view, the record and the text are
 * admitted and the font is realised, a text without a backslash is measured and emitted as it
 * stands. A text with backslashes gets its overbars first and then its letters without the
 * backslashes, both placed from one corner of one box. The sink is asked whether the cost fits
 * before a text is measured, and errors from the registry and the sink are passed on.
 */
#include "schematic/painters/source_netlabel_native/net_label_painter.hpp"

#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <string>

#include "core/utf16.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_netlabel_native/net_label_extent.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;


// The anchor of a label text of the measured size: the corner of its justified box, raised by
// the height, as the other single-line texts of a sheet are placed.
SourceRenderResult<TextPoint> label_anchor(Slot slot, NativeIntPoint location, TextSize size,
                                           const sch::NetLabelRecord& label) {
  const std::int64_t turns = label.orientation.value & 3;
  auto box = justified_text_box(slot, location, size, label.justification.value, turns);
  if (!box) return platform::forward_error(box);
  return text_anchor_point(rect_anchor_point(*box, turns, true), size, 8, turns);
}

}  // namespace

SourceRenderResult<void> paint_net_label(Slot slot, const SourceView& view, std::uint32_t color,
                                         FontRegistry& registry, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The slot is checked against the view before the lookup. A slot out of range and a record of
  // another kind both end as a null label and share one refusal.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const auto* label = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::NetLabel>();
  if (label == nullptr) return std::unexpected(invalid_source_refusal("NetLabel source differs"));
  const std::string_view text = label->text.value.view();
  if (!text.empty() && text.front() == '=') return std::unexpected(appearance_refusal(slot, "unqualified_netlabel_formula_context"));
  const bool negated = text.find('\\') != std::string_view::npos;
  // Font id 0 is refused only for negated texts; a plain text goes on with identity 0.
  if (negated && label->font_id.value == 0) {
    return std::unexpected(appearance_refusal(slot, "unqualified_netlabel_negation_factory_font_namespace"));
  }
  // Counts UTF-16 units, not bytes: "é" is two bytes but one unit.
  if (utf16_len(text) > kMaxPaintTextUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  const FontIdentityId wanted = label->font_id.value != 0 ? registry.native_font_identity(label->font_id.value) : 0;
  auto font = registry.realize_font(slot, wanted);
  if (!font) return platform::forward_error(font);
  const std::int64_t turns = label->orientation.value & 3;
  const NativeIntPoint location = native_int_point(label->graphical.location);
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(color));

  if (!negated) {
    // An empty label succeeds and draws nothing, but only after the font was realised, so a font
    // refusal still reaches the caller.
    if (text.empty()) return {};
    PaintCost pre{1, 1, utf16_len(text), 2};
    if (auto fits = sink.check_cost_with_bounds(pre); !fits) return fits;
    const std::u16string units = core::utf8_to_utf16(text);
    auto size = registry.measure_text(slot, *font, units, false);
    if (!size) return platform::forward_error(size);
    auto anchor = label_anchor(slot, location, *size, *label);
    if (!anchor) return platform::forward_error(anchor);
    return emit_text_at(slot, view.frame, *font, turns, *anchor, std::string(text), brush, view.source_links[slot],
                        registry, sink);
  }

  auto font_cost = registry.paint_font_cost(*font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost(text, *font_cost, brush, view.source_links[slot], {});
  if (!cost) return platform::forward_error(cost);
  const std::u16string whole = core::utf8_to_utf16(text);
  std::u16string visible;
  if (!platform::try_reserve(visible, whole.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  // For "R\S\T\" the whole has 6 units and the visible text 3, so 3 units are taken off the cost,
  // which was computed with the backslashes in. The space reserved for the whole text is enough
  // for what is kept.
  for (const char16_t unit : whole) {
    if (unit != u'\\') visible.push_back(unit);
  }
  // The command shows the text without its backslashes.
  cost->utf16_units -= whole.size() - visible.size();
  PaintCost checked = *cost;
  if (auto fits = sink.check_cost_with_bounds(checked); !fits) return fits;
  auto size = registry.measure_text(slot, *font, visible, false);
  if (!size) return platform::forward_error(size);
  const std::int64_t justification = label->justification.value;
  auto box = justified_text_box(slot, location, *size, justification, turns);
  if (!box) return platform::forward_error(box);
  const NativeIntPoint corner = rect_anchor_point(*box, turns, true);
  // A text of backslashes alone leaves nothing to show and ends here, before a bar is emitted.
  if (visible.empty()) return {};
  // Corner, turns and the 8 are the same values text_anchor_point receives for the letters below;
  // change them together or the bars part from the text.
  const OverbarPlacement placement{turns, corner, 8};
  if (auto bars = emit_text_overbars(slot, view.frame, *font, color, whole, visible, placement,
                                     "unqualified_netlabel_negation_text_cast", registry, sink);
      !bars) {
    return bars;
  }
  // The bars have been charged to the sink by now, so the text's cost is checked again before its
  // string is built.
  PaintCost again = *cost;
  if (auto fits = sink.check_cost_with_optional_bounds(again, true); !fits) return fits;
  std::string shown;
  if (!platform::try_reserve(shown, text.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  // Removing bytes agrees with the removal of units above, because in UTF-8 the backslash byte
  // never occurs inside a longer character.
  strip_backslashes(shown, text);
  return emit_text_at(slot, view.frame, *font, turns, text_anchor_point(corner, *size, 8, turns), std::move(shown),
                      brush, view.source_links[slot], registry, sink);
}

}  // namespace norvex::schematic
