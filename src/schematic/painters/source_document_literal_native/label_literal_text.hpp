#pragma once

// The text a Label draws: its stored text, or the value of its formula under the literal
// context the Label painter built, falling back to the stored text (in the formula colour)
// when the formula has no value. Takes the Label's slot, the view, the context and the sink;
// gives the text and whether it is still a formula, or the reason the Label is refused.

#include <string>

#include "schematic/painters/source_document_literal_native/document_formula.hpp"

namespace norvex::schematic::source_document_literal_native {

struct LabelLiteralText {
  std::string text;
  // The text drawn is still a formula: the painter draws it in the formula colour.
  bool formula = false;
};

// The context belongs to this Label and to this view's document and root.
NativeImportResult<void> check_literal_label_receiver(const DocumentLiteralContext& context, const sch::LabelRecord& label,
                                                      const SourceDocument* view_document, Slot view_root);

NativeImportResult<LabelLiteralText> literal_label_text(Slot slot, const SourceView& view,
                                                        const DocumentLiteralContext& context, const PaintSink& sink,
                                                        const DocumentFormulaPage* page_work = nullptr);

// The same for a Label that must not be a formula.
NativeImportResult<LabelLiteralText> plain_label_text(Slot slot, const SourceView& view);

}  // namespace norvex::schematic::source_document_literal_native
