/*
 * Recognises Labels whose text is a formula, binds a literal context to a runtime service once
 * both are shown to rest on the same retained records, and replaces the formula words of a text
 * frame. substitute_frame_formula takes one word at a time and either evaluates it as an
 * expression or looks it up among the sheet's Parameters; both ways end in
 * FrameFormulaState::replace. That state moves a cursor forward through the original text, so
 * words must be handed over in the order they stand in the frame. A refusal returns before the
 * state is changed.
 */
#include "schematic/painters/source_document_literal_native/document_literals.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/painters/source_document_literal_native/document_formula.hpp"
#include "schematic/source/source_parameter_context/parameter_display.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_literal_native {

namespace {

using source_document::SourceItemRole;

// Counted in UTF-16 units of two bytes, so it equals 134217728 bytes, the value of
// kLiteralAllocationLimit.
constexpr std::uint64_t kFrameUnitLimit = 67108864;

// A sheet root is slot 0, has no owner itself and holds a Sheet record. The test for an empty
// owner list has to come before owners[0] is read.
bool is_sheet_root(const SourceDocument& document, Slot root) {
  return root == 0 && !document.index.owners.empty() && !document.index.owners[0].present &&
         document.is_kind(0, sch::SchRecordVariant::Sheet);
}

// A slot beyond the owner list gives false, which lets callers test a slot here before using it
// elsewhere.
bool owned_by_sheet(const SourceDocument& document, Slot slot) {
  return slot < document.index.owners.size() && document.index.owners[slot].is(0);
}

// The first record of the retained source: the first FileHeader record when that warehouse's
// records, handles and owners are all there, else the first Additional record.
const sch::SchRecord* first_retained_record(const sch::schdoc::SchDocument& source) {
  const auto& header = source.in(sch::schdoc::Warehouse::FileHeader);
  if (!header.records.empty() && !header.handles.empty() && !header.owners.empty()) return &header.records.front();
  const auto& additional = source.in(sch::schdoc::Warehouse::Additional);
  return additional.records.empty() ? nullptr : &additional.records.front();
}

// Ties the refusal to the slot of the text being drawn, not to the Parameter that caused it.
NativeImportError frame_refusal(const FrameFormulaState& state, std::string_view reason) {
  return NativeImportError::unsupported(state.context().text_slot, reason);
}

// A digit may come first here, unlike in the formula scanner, so "=1A" reaches the Parameter
// search. A space or "+" is not accepted, so plain lookup takes single names only.
bool is_name_unit(char16_t u) {
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Narrows each unit to one byte, so the caller must already have established that they are ASCII.
std::string ascii_of(std::u16string_view units) {
  std::string out;
  core::reserve_bounded(out, units.size());
  for (char16_t u : units) out.push_back(static_cast<char>(u));
  return out;
}

// The plain lookup of a frame word on the sheet, outside expression mode.
NativeImportResult<void> substitute_sheet_name(FrameFormulaState& state, std::u16string_view token) {
  const std::u16string_view name = token.substr(1);
  for (char16_t u : name) {
    if (!is_name_unit(u)) return std::unexpected(frame_refusal(state, kExpressionSyntax));
  }
  const std::string ascii = ascii_of(name);
  // Comes before the search so that a sheet Parameter with such a name cannot supply its value.
  if (is_refused_special_name(ascii)) {
    return std::unexpected(frame_refusal(state, "unqualified_native_document_special_context"));
  }
  const DocumentLiteralContext& context = state.context();
  const SourceDocument& document = *context.document;
  Slot candidate = 0;
  const sch::ParameterRecord* found = nullptr;
  // The loop has no early exit: the last match wins, so Title "one" followed by TITLE "two" gives
  // "two". A refusal caused by a later child also stands after a match was found.
  for (Slot child : document.index.children_of(context.root_slot)) {
    const sch::ParameterRecord* p = source_parameter_context::parameter_at(document, child);
    if (p == nullptr || !document.is_attached(child) || document.role_of(child) != SourceItemRole::Ordinary) continue;
    // Tested before the name is compared, so an attached, ordinary image Parameter refuses the
    // lookup whatever it is called.
    if (p->image_parameter) return std::unexpected(frame_refusal(state, "unqualified_native_document_image_parameter"));
    const std::string_view child_name = source_parameter_context::parameter_name(*p);
    if (!core::is_ascii_text(child_name)) {
      // A non-ASCII name is passed over only when it cannot equal an ASCII one under case folding;
      // otherwise the answer would be uncertain and is refused.
      if (!may_equal_ascii_name(child_name)) continue;
      return std::unexpected(frame_refusal(state, "unqualified_native_document_parameter_name_comparison"));
    }
    if (core::ascii_equal_ignore_case(child_name, ascii)) {
      found = p;
      candidate = child;
    }
  }
  if (found == nullptr) {
    // Success without a replacement: the word stays in the frame as written and the cursor does
    // not move.
    if (is_absent_name_accepted_utf16(name)) return {};
    return std::unexpected(frame_refusal(state, "unqualified_native_document_parameter_lower_scope"));
  }
  const sch::RawFields& fields = document.record(candidate)->common().kept_fields;
  // An empty text that was stored is a value, a text that was not stored is unknown; only the kept
  // raw fields tell the two apart.
  if (!fields.get("Text") && !fields.get("%UTF8%Text")) {
    return std::unexpected(frame_refusal(state, "unqualified_native_document_parameter_text_default"));
  }
  const std::string_view text = source_parameter_context::parameter_text(*found);
  // Values that would themselves need resolving are refused, so substitution never recurses. The
  // "*" test ignores white space around it, while the "=" test looks at the first character only.
  if ((!text.empty() && text.front() == '=') || core::trim_unicode_white_space(text) == "*") {
    return std::unexpected(frame_refusal(state, "unqualified_native_recursive_document_parameter"));
  }
  if (auto checked = source_parameter_context::check_paint_text_units(text); !checked) {
    return platform::forward_error(checked);
  }
  // An empty value is treated like an absent name: the frame goes on showing "=Name".
  if (text.empty()) return {};
  return replace_frame_token(state, token, text);
}

}  // namespace

std::optional<DocumentLiteral> document_literal_reference(const SourceDocument& document, Slot root, Slot slot) {
  // The ownership test also checks the range of the slot, so it must stay ahead of the calls that
  // use the slot as an index.
  if (!is_sheet_root(document, root) || !owned_by_sheet(document, slot) || !document.index.childless(slot) ||
      !document.is_attached(slot) || document.role_of(slot) != SourceItemRole::Ordinary) {
    return std::nullopt;
  }
  const sch::LabelRecord* label = label_at(document, slot);
  if (label == nullptr) return std::nullopt;
  const std::string_view text = label_text(*label);
  if (text.empty() || text.front() != '=') return std::nullopt;
  const std::string_view name = text.substr(1);
  // The whole text after "=" must be the name. "=currentdate" matches, but "= CurrentDate" and
  // "=CurrentDate + 'x'" do not.
  if (core::ascii_equal_ignore_case(name, "CurrentDate")) return DocumentLiteral::CurrentDate;
  if (core::ascii_equal_ignore_case(name, "CurrentTime")) return DocumentLiteral::CurrentTime;
  if (core::ascii_equal_ignore_case(name, "DocumentName")) return DocumentLiteral::DocumentName;
  return std::nullopt;
}

// Looser than document_literal_reference: any text starting with "=" will do, and neither the
// root's record kind, the Label's role nor its children are examined.
bool is_root_formula_label(const SourceDocument& document, Slot root, Slot slot) {
  if (root != 0 || !owned_by_sheet(document, slot) || !document.is_attached(slot)) return false;
  const sch::LabelRecord* label = label_at(document, slot);
  return label != nullptr && !label_text(*label).empty() && label_text(*label).front() == '=';
}

NativeImportResult<DocumentLiteralContext> prepared_label_receiver(const SourceDocument& document, Slot root, Slot slot) {
  if (!is_root_formula_label(document, root, slot)) {
    return std::unexpected(NativeImportError::invalid_source("prepared Label receiver differs"));
  }
  // The service is left null; a caller that needs one binds it afterwards through
  // prepared_literal_context.
  return DocumentLiteralContext{&document, 0, slot, nullptr, false};
}

bool retained_source_begins_with(const SourceDocument& document, Slot root, const sch::schdoc::SchDocument* source) {
  if (source == nullptr) return false;
  const sch::SchRecord* first = first_retained_record(*source);
  // Compares addresses, not contents: the document must refer to the very record held by the
  // source, and an equal copy does not pass.
  return first != nullptr && first == document.record(root);
}

bool service_binds_root(const SourceDocument& document, Slot root, const RuntimeSystemService& service) {
  return service.has_document_path() && retained_source_begins_with(document, root, service.facts().retained_source);
}

NativeImportResult<DocumentLiteralContext> prepared_literal_context(const DocumentLiteralContext& context,
                                                                    const RuntimeSystemService& service) {
  // The range check comes first because binding reads the record at the root slot.
  if (context.root_slot >= context.document->slot_count()) {
    return std::unexpected(NativeImportError::invalid_source("prepared literal root absent"));
  }
  if (!service_binds_root(*context.document, context.root_slot, service)) {
    return std::unexpected(NativeImportError::invalid_source("prepared literal context differs"));
  }
  DocumentLiteralContext bound = context;
  // The context keeps only a pointer, so the service must outlive it. The context passed in is not
  // altered.
  bound.service = &service;
  return bound;
}

NativeImportResult<DocumentLiteralContext> literal_document_name_context(const DocumentLiteralContext& context,
                                                                         const RuntimeSystemService& service) {
  const SourceDocument& document = *context.document;
  if (context.root_slot >= document.slot_count()) {
    return std::unexpected(NativeImportError::invalid_source("literal document root absent"));
  }
  // The template flag stands in for the three literal names only; the text slot must hold a Label
  // in either case.
  const bool named = context.template_flag || document_literal_reference(document, context.root_slot, context.text_slot);
  if (!named || label_at(document, context.text_slot) == nullptr ||
      !service_binds_root(document, context.root_slot, service)) {
    return std::unexpected(NativeImportError::invalid_source("literal document name context differs"));
  }
  DocumentLiteralContext bound = context;
  bound.service = &service;
  return bound;
}

bool eq_ignore_ascii_case_utf16(std::u16string_view text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Units from 128 up never match, so a KELVIN SIGN does not equal "k" here. Lowering touches A
    // to Z only, which leaves digits and "_" to compare as they are.
    if (text[i] >= 128 || lower(text[i]) != lower(static_cast<unsigned char>(ascii[i]))) return false;
  }
  return true;
}

std::u16string FrameFormulaState::text() const {
  // The current frame is the finished part followed by the original text from the cursor on.
  std::u16string out = done_;
  out.append(original_.substr(rest_));
  return out;
}

NativeImportResult<void> FrameFormulaState::replace(std::u16string_view token, std::u16string_view replacement) {
  // The search runs in the original text: after the cursor the frame still is that text.
  const std::size_t match = original_.find(token, rest_);
  if (match == std::u16string_view::npos) {
    return std::unexpected(NativeImportError::invalid_source("native frame formula IndexOf failed"));
  }
  const std::uint64_t old_length = length();
  // In that example 12 - 2 + 1 gives 11 units after the first replacement.
  const std::uint64_t new_length = old_length - token.size() + replacement.size();
  if (auto fits = sink_->check_cost(PaintCost{0, 0, new_length, 0}); !fits) {
    return std::unexpected(from_render_error(fits.error()));
  }
  const std::size_t done_after = done_.size() + (match - rest_) + replacement.size();
  // Bounds the old and the new frame together, not just the result.
  if (new_length + old_length > kFrameUnitLimit) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  // Grows to double the capacity but not past the new frame length, which avoids a reallocation
  // for each word. With capacity 100, 120 units needed and a new length of 150, it reserves 150.
  // The appends below then have their room, so running out of memory is reported here, before
  // anything has changed.
  if (done_after > done_.capacity() &&
      !platform::try_reserve(done_, std::max<std::uint64_t>(done_after, std::min<std::uint64_t>(2 * done_.capacity(), new_length)))) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  done_.append(original_.substr(rest_, match - rest_));
  done_.append(replacement);
  rest_ = match + token.size();
  return {};
}

NativeImportResult<void> replace_frame_token(FrameFormulaState& state, std::u16string_view token,
                                             std::string_view replacement) {
  if (state.cursor() > state.length()) {
    return std::unexpected(NativeImportError::invalid_source("native frame formula cursor differs"));
  }
  // The converted text is a temporary that lasts until replace returns, which is enough because
  // replace copies it.
  return state.replace(token, core::utf8_to_utf16(replacement));
}

NativeImportResult<void> substitute_frame_formula(FrameFormulaState& state, std::u16string_view token) {
  // A leading "/" escapes the word: "/=Title" becomes "=Title", and since the cursor moves past
  // it, it is not evaluated.
  if (!token.empty() && token.front() == u'/') return state.replace(token, token.substr(1));
  if (token.empty() || token.front() != u'=') {
    return std::unexpected(NativeImportError::invalid_source("document formula entry differs"));
  }
  const DocumentLiteralContext& context = state.context();
  // Either condition is enough. The mode decides whether quotes and "+" are understood or only a
  // single sheet name.
  const bool expression_mode =
      context.template_flag || (context.service != nullptr && context.service->has_document_path());
  if (expression_mode) {
    const std::uint64_t frame_size = state.length() + state.allocation_total();
    // The unsigned sum wraps on overflow and is then smaller than either part, which this detects.
    if (frame_size < state.length()) return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    if (auto fits = state.sink().check_cost(PaintCost{0, 0, token.size(), 0}); !fits) {
      return std::unexpected(from_render_error(fits.error()));
    }
    // The first test keeps 2 * frame_size from overflowing in the second. Three bytes per unit is
    // the most UTF-8 needs, as a surrogate pair turns two units into four bytes, so the
    // reservation below covers the whole conversion.
    if (frame_size > kLiteralAllocationLimit || 2 * frame_size + 3 * token.size() > kLiteralAllocationLimit) {
      return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    }
    std::string formula;
    if (!platform::try_reserve(formula, 3 * token.size())) {
      return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    }
    for (std::size_t i = 0; i < token.size(); ++i) {
      const char16_t u = token[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < token.size() && token[i + 1] >= 0xDC00 && token[i + 1] <= 0xDFFF) {
        // For the pair D83D DE00 this is 0x10000 + 0xF400 + 0x200, that is 0x1F600. The extra step
        // of i skips the second half, which would otherwise be refused as unpaired.
        core::append_utf8(formula, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (token[i + 1] - 0xDC00));
        ++i;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        // A surrogate without its partner has no UTF-8 form, so the word is refused rather than
        // altered.
        return std::unexpected(frame_refusal(state, kExpressionSyntax));
      } else {
        core::append_utf8(formula, u);
      }
    }
    auto value = evaluate_document_formula(context, formula, state.view(), state.sink(), state.page_work());
    if (!value) return platform::forward_error(value);
    // Unlike a formula's own result, where empty text is a value, a frame keeps the word as
    // written for both none and empty.
    if (!*value || (*value)->empty()) return {};
    return replace_frame_token(state, token, **value);
  }
  // Plain lookup sees the sheet alone, so it refuses when project parameters exist instead of
  // giving an answer that ignores them.
  if (state.view().project_parameters != nullptr) {
    return std::unexpected(frame_refusal(state, "unqualified_native_document_external_parameter_context"));
  }
  return substitute_sheet_name(state, token);
}

}  // namespace norvex::schematic::source_document_literal_native
