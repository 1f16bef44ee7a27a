/*
 * Draws the text a caller has already resolved for a Parameter record, and supplies the display
 * context for resolving such texts. The record gives the font, place, justification and
 * orientation; the caller gives the text and colours. The painter first refuses a wrong record,
 * then returns early for parameters that draw nothing, then refuses what it cannot show, and
 * leaves the drawing to one final call.
 */
#include "schematic/painters/source_component_parameter_native/owned_parameter_text.hpp"

#include <string>
#include <utility>

#include "sch/primitives/parameter_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/painters/source_placed_context/designator_text.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;

}  // namespace

source_parameter_context::ParameterDisplayContext owned_parameter_display(
    source_parameter_context::ParameterEvaluator* evaluator) {
  namespace pc = source_parameter_context;
  pc::ParameterDisplayContext c;
  c.display_override = pc::ThreeState<std::string_view>::absent();
  c.owner_override = pc::ThreeState<std::string_view>::absent();
  c.owner_description = pc::ThreeState<std::string_view>::absent();
  c.variant_suffix = pc::ThreeState<std::string_view>::absent();
  // Availability follows from the pointer, so the two fields agree: a null evaluator is reported
  // as kNoEvaluator.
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
  if (parameter == nullptr) return refuse_invalid_source("owned parameter slot differs");
  if (parameter->image_parameter) return refuse_invalid_source("owned parameter has image object kind");
  // Success with nothing drawn. This comes before the checks below, so a hidden parameter is not
  // refused for its annotation or for a slot without a source link.
  if (parameter->is_hidden.value || text == "<no parameter>") return {};
  const std::string_view stored = parameter->text.value.view();
  // An empty stored text passes. With the check on, a stored `=Value` resolved to `10k` is
  // refused, while a stored `10k` shown as `10k` passes.
  if (style.check_name_annotation && !stored.empty() && stored != text) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unqualified_parameter_name_annotation"}});
  }
  // The view's links cover its slots; a slot beyond them is a view of another document.
  if (slot >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
  return paint_placed_text(slot, view, parameter->font_id.value, native_int_point(parameter->graphical.location),
                           parameter->justification.value, parameter->orientation.value,
                           PlacedTextStyle{color, style.formula_color, style.keep_orientation}, text, fonts, sink);
}

}  // namespace norvex::schematic
