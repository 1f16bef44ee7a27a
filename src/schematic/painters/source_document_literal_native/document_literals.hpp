#pragma once

// Which root Labels are document literals and the contexts their formulas are evaluated under,
// bound to the document's runtime service; and the formula words of a text frame, each replaced
// in the frame's text by its value. The frame's text is built once, front to back: the part
// before the cursor is final, the part after it is still the frame's original text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"

namespace norvex::schematic::source_document_literal_native {

enum class DocumentLiteral : std::uint8_t { CurrentDate, CurrentTime, DocumentName };

// The literal a root Label names ("=CurrentDate", "=CurrentTime" or "=DocumentName", ASCII case
// ignored), or none.
std::optional<DocumentLiteral> document_literal_reference(const SourceDocument& document, Slot root, Slot slot);
// A Label owned by the sheet, attached, whose text begins with "=".
bool is_root_formula_label(const SourceDocument& document, Slot root, Slot slot);
NativeImportResult<DocumentLiteralContext> prepared_label_receiver(const SourceDocument& document, Slot root, Slot slot);
// The context bound to the service: the service's retained source must begin with the very
// record at the context's root slot.
NativeImportResult<DocumentLiteralContext> prepared_literal_context(const DocumentLiteralContext& context,
                                                                    const RuntimeSystemService& service);
NativeImportResult<DocumentLiteralContext> literal_document_name_context(const DocumentLiteralContext& context,
                                                                         const RuntimeSystemService& service);
// Whether the retained source's first record is the very record at `root`.
bool retained_source_begins_with(const SourceDocument& document, Slot root, const sch::schdoc::SchDocument* source);
// The same for the service's retained source, the service having a document path.
bool service_binds_root(const SourceDocument& document, Slot root, const RuntimeSystemService& service);

// Same length, every unit below 128, equal ignoring ASCII case.
bool eq_ignore_ascii_case_utf16(std::u16string_view text, std::string_view ascii);

// One text frame while its painter walks its formula words.
class FrameFormulaState {
 public:
  // The frame text, sink and view must outlive the state.
  FrameFormulaState(std::u16string_view frame_text, const PaintSink& sink, DocumentLiteralContext context,
                    std::uint64_t allocation_total, const SourceView& view,
                    const DocumentFormulaPage* page_work = nullptr)
      : original_(frame_text), sink_(&sink), context_(context), allocation_total_(allocation_total), view_(&view),
        page_work_(page_work) {}

  std::uint64_t length() const { return done_.size() + (original_.size() - rest_); }
  // Tokens are searched from here; everything before it is final.
  std::uint64_t cursor() const { return done_.size(); }
  // The frame's text as it now stands.
  std::u16string text() const;

  const PaintSink& sink() const { return *sink_; }
  const DocumentLiteralContext& context() const { return context_; }
  std::uint64_t allocation_total() const { return allocation_total_; }
  const SourceView& view() const { return *view_; }
  const DocumentFormulaPage* page_work() const { return page_work_; }

  // Replaces the first occurrence of the token at or after the cursor.
  NativeImportResult<void> replace(std::u16string_view token, std::u16string_view replacement);

 private:
  std::u16string_view original_;
  std::u16string done_;
  std::size_t rest_ = 0;
  const PaintSink* sink_;
  DocumentLiteralContext context_;
  std::uint64_t allocation_total_;
  const SourceView* view_;
  const DocumentFormulaPage* page_work_;
};

// One formula word of the frame ("=Name" or the escaped "/=Name") replaced by its value.
NativeImportResult<void> substitute_frame_formula(FrameFormulaState& state, std::u16string_view token);
NativeImportResult<void> replace_frame_token(FrameFormulaState& state, std::u16string_view token,
                                             std::string_view replacement);

}  // namespace norvex::schematic::source_document_literal_native
