/*
 * Paints a harness type label as a single text command, in a fixed order: view and ownership
 * checks, text limits, font, cost, then measuring and emitting. A stage can end the call early,
 * with a refusal or with success and nothing drawn. The cost is tested against the sink before the
 * text is measured, so a label over budget is refused without that work.
 */
#include "schematic/painters/source_harness_import/harness_type_label.hpp"

#include "core/utf16.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

SourceRenderResult<void> paint_harness_type_label(Slot slot, const SourceView& view, const HarnessTypeLabel& label,
                                                  FontRegistry& registry, PaintSink& sink) {
  using V = sch::SchRecordVariant;
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const SourceDocument& d = *view.document;
  if (slot >= view_slot_count(view) || !d.is_kind(slot, V::HarnessType)) {
    return std::unexpected(invalid_source_refusal("HarnessType source differs"));
  }
  // A slot past the end of the owners list counts as having no owner, and is refused below.
  const auto owner = slot < d.index.owners.size() ? d.index.owners[slot] : source_document::OptionalSlot{};
  if (!owner.present || owner.slot >= view_slot_count(view) || !d.is_kind(owner.slot, V::HarnessConnector) ||
      !d.index.childless(slot)) {
    return std::unexpected(appearance_refusal(slot, "unqualified_native_harness_owner_context"));
  }
  // Hidden labels return only after the ownership checks, so a wrongly owned one is still refused.
  if (label.hidden) return {};
  if (utf16_len(label.text) >= kMaxPaintTextUnits) return std::unexpected(limit_refusal("utf16_unit_limit"));
  // A leading equals sign marks a formula, which is either skipped or drawn in formula_color.
  const bool formula = !label.text.empty() && label.text.front() == '=';
  if (formula && label.skip_formula) return {};
  if (label.font_id == 0) {
    return std::unexpected(appearance_refusal(slot, "unqualified_native_harness_type_font0_sizing_context"));
  }
  const auto turns = static_cast<std::int64_t>(label.quarter_turns & 3);
  // The font is realized before the empty-text return below, so an empty label with an unusable
  // font still reports the failure. The turn count is masked first: 5 becomes 1, or 90 degrees.
  auto font = registry.realize_normalized_font(slot, registry.native_font_identity(label.font_id), turns * 90);
  if (!font) return platform::forward_error(font);
  if (label.text.empty()) return {};
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(formula ? label.formula_color : label.color));
  const paint_ir::SharedPaintSource& source = view.source_links[slot];
  auto font_cost = registry.paint_font_cost(*font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost(label.text, *font_cost, brush, source, {});
  if (!cost) return platform::forward_error(cost);
  if (auto fits = sink.check_cost_with_bounds(*cost); !fits) return fits;
  const NativeIntPoint corner =
      rect_anchor_point(label.anchor_box, static_cast<std::int64_t>(label.anchor_corner & 3), label.vertical_anchor);
  auto size = registry.measure_text(slot, *font, core::utf8_to_utf16(label.text), false);
  if (!size) return platform::forward_error(size);
  return emit_text_at(slot, view.frame, *font, turns, text_anchor_point(corner, *size, 8, turns), std::string(label.text),
                      brush, source, registry, sink);
}

}  // namespace norvex::schematic
