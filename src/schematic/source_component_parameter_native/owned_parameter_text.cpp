/*
 * Paints the text of a parameter record under a style and colour given by the caller, and prepares
 * the display context that goes with an optional evaluator. Painting runs from checks on the view
 * and record to font and brush, then cost, measured box, anchor point and finally the emitted
 * text. The cost is put to the sink before the text is converted or measured, so text the sink
 * turns down costs no layout work. Failures come back as a SourceRenderError, while a parameter
 * with nothing to show is a success.
 */
#include "schematic/source_component_parameter_native/owned_parameter_text.hpp"

#include <string>
#include <utility>

#include "core/utf16.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/source_text/source_text.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

std::unexpected<SourceRenderError> owned_invalid_source(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{reason}});
}

}  // namespace

source_parameter_context::ParameterDisplayContext owned_parameter_display(
    source_parameter_context::ParameterEvaluator* evaluator) {
  namespace pc = source_parameter_context;
  pc::ParameterDisplayContext c;
  c.display_override = pc::ThreeState<std::string_view>::absent();
  c.owner_override = pc::ThreeState<std::string_view>::absent();
  c.owner_description = pc::ThreeState<std::string_view>::absent();
  c.variant_suffix = pc::ThreeState<std::string_view>::absent();
  // Availability and pointer are both set from the same argument, so a null evaluator is also
  // announced as not given.
  c.evaluator_availability = evaluator != nullptr ? pc::kEvaluatorGiven : pc::kNoEvaluator;
  c.evaluator = evaluator;
  c.formula_display = true;
  c.special_name_mode = pc::kSpecialNamesSkipped;
  return c;
}

SourceRenderResult<void> paint_owned_parameter_text(Slot slot, const SourceView& view, const OwnedParameterStyle& style,
                                                    std::string_view text, std::uint32_t color, FontRegistry& fonts,
                                                    PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  const auto* parameter = record == nullptr ? nullptr : record->get_if<V::Parameter>();
  if (parameter == nullptr) return owned_invalid_source("owned parameter slot differs");
  if (parameter->image_parameter) return owned_invalid_source("owned parameter has image object kind");
  // This comes before the annotation check, so a hidden parameter succeeds even when its stored
  // text differs from the text passed in.
  if (parameter->is_hidden.value || text == "<no parameter>") return {};
  const std::string_view stored = parameter->text.value.view();
  // An empty stored text passes: stored "A" with text "B" is refused, stored "" with text "B" goes
  // on.
  if (style.check_name_annotation && !stored.empty() && stored != text) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unqualified_parameter_name_annotation"}});
  }
  auto font = fonts.realize_font(slot, fonts.native_font_identity(parameter->font_id.value));
  if (!font) return std::unexpected(font.error());
  // The first character of the text to be painted decides, not the stored text: "=X" takes
  // style.formula_color and "X" takes color.
  const bool formula = !text.empty() && text.front() == '=';
  paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(formula ? style.formula_color : color));
  if (slot >= view.source_links.size()) return owned_invalid_source("source link slot is outside the view");
  const std::optional<paint_ir::PaintSource>& source = view.source_links[slot];
  PaintCost cost;
  if (!text.empty()) {
    auto font_cost = fonts.paint_font_cost(*font);
    if (!font_cost) return std::unexpected(font_cost.error());
    auto full = text_command_cost(text, *font_cost, brush, source, {});
    if (!full) return std::unexpected(full.error());
    cost = *full;
  }
  // For empty text the cost stays at its default and the flag tells the sink that no bounds will
  // follow.
  if (auto fits = sink.check_cost_with_optional_bounds(cost, !text.empty()); !fits) return fits;
  const std::u16string units = core::utf8_to_utf16(text);
  auto size = fonts.measure_text(slot, *font, units, false);
  if (!size) return std::unexpected(size.error());
  // The mask keeps the quarter turns in 0 to 3, so a stored 5 counts as 1.
  std::int64_t turns = parameter->orientation.value & 3;
  auto box = justified_text_box(slot, native_int_point(parameter->graphical.location), *size,
                                parameter->justification.value, turns);
  if (!box) return std::unexpected(box.error());
  const NativeIntPoint corner = rect_anchor_point(*box, turns, style.keep_orientation);
  // Empty text leaves only here, so errors from the font, the measuring and the box are still
  // reported for it.
  if (text.empty()) return {};
  // Half a turn is folded away, 2 to 0 and 3 to 1, so the text is not drawn upside down. The
  // corner above was taken with the unfolded turns and must be computed first.
  if (!style.keep_orientation) turns = turns == 2 ? 0 : (turns == 3 ? 1 : turns);
  const TextPoint anchor = text_anchor_point(corner, TextSize{0, size->height}, 8, turns);
  return emit_text_at(slot, view.frame, *font, turns, anchor, std::string(text), std::move(brush), source, fonts, sink);
}

}  // namespace norvex::schematic
