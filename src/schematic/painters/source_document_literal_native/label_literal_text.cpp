/*
 * Decides the words a Label draws and whether they still count as a formula. literal_label_text
 * admits the view, ties the Label to its DocumentLiteralContext, settles the spellings that are
 * drawn as stored or refused, and leaves the remaining formulas to evaluate_document_formula.
 * plain_label_text shares the view check but has no context, so it turns formulas away. Failures
 * come back as NativeImportError values, and the returned text is a copy that does not depend on
 * the record.
 */
#include "schematic/painters/source_document_literal_native/label_literal_text.hpp"

#include "core/unicode_text.hpp"
#include "sch/primitives/label_records.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/painters/source_document_literal_native/document_literals.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

NativeImportResult<void> admit_label_view(const SourceView& view) {
  if (auto admitted = admit_view(view); !admitted) return std::unexpected(from_render_error(admitted.error()));
  return {};
}

LabelLiteralText shown_text(std::string_view text) { return LabelLiteralText{std::string(text), source_parameter_context::is_stored_formula(text)}; }

}  // namespace

// Looks the Label up again through the context's slot and compares addresses, so another Label
// with identical text is refused. A template context needs nothing beyond this match of Label,
// document and root; any other context must also carry a service and pass the test for its kind.
NativeImportResult<void> check_literal_label_receiver(const DocumentLiteralContext& context, const sch::LabelRecord& label,
                                                      const SourceDocument* view_document, Slot view_root) {
  const SourceDocument& document = *context.document;
  // label_at is reached only with a slot inside the document; a slot past the end gives null and
  // the refusal below.
  const sch::LabelRecord* own = context.text_slot < document.slot_count() ? label_at(document, context.text_slot) : nullptr;
  if (own == nullptr) return std::unexpected(NativeImportError::invalid_source("template Label receiver disappeared"));
  bool holds = own == &label && view_document == &document && view_root == context.root_slot;
  if (holds && !context.template_flag) {
    if (context.service == nullptr) {
      holds = false;
    } else if (!context.service->has_document_path()) {
      holds = document_literal_reference(document, context.root_slot, context.text_slot).has_value();
    } else {
      // With a document path, only a formula Label attached directly to the sheet in slot 0
      // qualifies. The size test comes first because owners is indexed by that slot.
      holds = context.root_slot == 0 && context.text_slot < document.index.owners.size() &&
              document.index.owners[context.text_slot].is(0) && document.is_attached(context.text_slot) &&
              source_parameter_context::is_stored_formula(label_text(label));
    }
  }
  if (!holds) return std::unexpected(NativeImportError::invalid_source("template Label receiver/view substituted"));
  return {};
}

NativeImportResult<LabelLiteralText> plain_label_text(Slot slot, const SourceView& view) {
  if (auto admitted = admit_label_view(view); !admitted) return platform::forward_error(admitted);
  const sch::LabelRecord* label = label_at(*view.document, slot);
  if (label == nullptr) return std::unexpected(NativeImportError::invalid_source("native Label source differs"));
  if (source_parameter_context::is_stored_formula(label_text(*label))) {
    return std::unexpected(NativeImportError::unsupported(slot, "unqualified_label_formula_context"));
  }
  return LabelLiteralText{std::string(label_text(*label)), false};
}

NativeImportResult<LabelLiteralText> literal_label_text(Slot slot, const SourceView& view,
                                                        const DocumentLiteralContext& context, const PaintSink& sink,
                                                        const DocumentFormulaPage* page_work) {
  if (auto admitted = admit_label_view(view); !admitted) return platform::forward_error(admitted);
  const sch::LabelRecord* label = label_at(*view.document, slot);
  if (label == nullptr) {
    return std::unexpected(NativeImportError::invalid_source("document Label painter received different family"));
  }
  if (auto receiver = check_literal_label_receiver(context, *label, view.document, view.root); !receiver) {
    return platform::forward_error(receiver);
  }
  const std::string_view stored = label_text(*label);
  const SourceDocument& document = *context.document;

  // A template Label drawn without project parameters but with a service: the service must be
  // this document's, and a formula naming ProjectName is drawn as stored without a project.
  if (context.template_flag && view.project_parameters == nullptr && context.service != nullptr) {
    const RuntimeSystemService& service = *context.service;
    if (context.root_slot >= document.slot_count()) {
      return std::unexpected(NativeImportError::invalid_source("standalone Label root absent"));
    }
    if (!retained_source_begins_with(document, context.root_slot, service.facts().retained_source)) {
      return std::unexpected(NativeImportError::invalid_source("standalone Label context root differs"));
    }
    if (source_parameter_context::is_stored_formula(stored)) {
      // The length limit comes before the scan for ProjectName, so an oversized formula is never
      // scanned.
      if (stored.size() > kExpressionWorkLimit) return std::unexpected(NativeImportError::limit(kExpressionWorkLimitReason));
      auto mentions = formula_mentions_project_name(stored.substr(1));
      if (!mentions) {
        const auto* appearance = mentions.error().appearance();
        // A syntax error reported at slot 0 is not final here: the formula goes on to the checks
        // and the evaluation below. Other failures of the scan end the call.
        if (appearance == nullptr || appearance->slot != 0 || appearance->reason != kExpressionSyntax) {
          return platform::forward_error(mentions);
        }
      } else if (*mentions && (!service.has_document_path() || !service.has_project_name())) {
        return shown_text(stored);
      }
    }
  }
  if (auto receiver = check_literal_label_receiver(context, *label, view.document, view.root); !receiver) {
    return platform::forward_error(receiver);
  }

  // Only the exact spelling =CalculateFormula is drawn as stored; =calculateformula passes on to
  // the evaluator.
  if (!source_parameter_context::is_stored_formula(stored) || stored == "=CalculateFormula") return shown_text(stored);
  // Twelve characters are the equals sign and the eleven letters of Description, so =DESCRIPTION
  // is refused while =Descriptions, at thirteen, goes on to evaluation.
  if (stored.size() == 12 && core::ascii_equal_ignore_case(stored.substr(1), "Description")) {
    return std::unexpected(NativeImportError::unsupported(context.text_slot, "unqualified_native_document_special_context"));
  }
  auto value = evaluate_document_formula(context, stored, view, sink, page_work);
  if (!value) return platform::forward_error(value);
  // A special string whose value is empty draws nothing; one without a value shows as stored.
  if (!*value) return shown_text(stored);
  // The flag is read before the text is moved out in the return. A value that is itself a formula
  // keeps the formula flag.
  const bool formula = source_parameter_context::is_stored_formula(**value);
  return LabelLiteralText{std::move(**value), formula};
}

}  // namespace norvex::schematic::source_document_literal_native
